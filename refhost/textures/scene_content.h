// The scene whose content textures are built from: its items (which objects show a surface's
// mesh) and the scene file's path (where images are looked up). Textures need nothing more of the
// host that serves the scene.
#pragma once

#include <filesystem>
#include <string>

namespace refhost {

class Scene;

struct SceneContent {
    const Scene* scene = nullptr; // null: no items, so no images and no UV maps
    std::string sceneFile;        // empty for a scene never saved
    // Where images are looked up (ContentDirectory::at); empty: the scene file's folder and its
    // parent (ContentDirectory::forScene), or the working directory for a scene never saved.
    std::filesystem::path contentDirectory;
};

} // namespace refhost
