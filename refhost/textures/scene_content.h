// The scene whose content textures are built from: its items (which objects show a surface's
// mesh) and the scene file's path (where images are looked up). Textures need nothing more of the
// host that serves the scene.
#pragma once

#include <string>

namespace refhost {

class Scene;

struct SceneContent {
    const Scene* scene = nullptr; // null: no items, so no images and no UV maps
    std::string sceneFile;        // empty for a scene never saved
};

} // namespace refhost
