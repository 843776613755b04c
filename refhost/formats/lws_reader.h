// Reads LightWave scene files (text "LWSC", versions 3 to 5) into a Scene.
//
// The reader takes the statements it knows (timing, objects and their layers, nulls, lights,
// cameras, motion envelopes, pivots, parents, visibility, plug-ins, ambient light, backdrop, fog
// and render options) and skips every other statement and `{ … }` block. Plug-in blocks
// (`Plugin <Class> <index> <server>` … `EndPlugin`) keep their data lines verbatim in
// PluginEntry::savedData; a first line `PluginEnabled 0` marks a disabled plug-in. Item IDs in the
// file (versions 4 and 5) are mapped to the host's numbering (0x10000000 + n for the n-th object in
// load order, ...), and every reference to an item goes through that map.
//
// A fault (bad number, missing value, envelope with fewer keys than it announces, unknown parent,
// parent cycle, missing or broken object file, unterminated block) throws one FormatError naming
// the scene file and the line. The scene is built apart and handed out only when it is complete.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "refhost/formats/content_directory.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/scene.h"

namespace refhost {

// Loads the object file a scene names (the path exactly as the scene writes it). Answers the mesh
// (the reader shares one mesh among all layers of one path) or throws FormatError (missing file,
// bad object); the reader then reports the scene line with that error.
using ObjectLoader = std::function<std::shared_ptr<ObjectMesh>(const std::string& scenePath)>;

// Loads object files through a content directory (content_directory.h), which confines every
// path a scene gives to it; object files larger than kMaxObjectFileBytes are refused unread.
class ContentDirectoryLoader {
public:
    explicit ContentDirectoryLoader(ContentDirectory content) : content_(std::move(content)) {}
    // The host's usual layout for a scene in `sceneFolder`: that folder, then its parent.
    explicit ContentDirectoryLoader(const std::filesystem::path& sceneFolder)
        : content_(ContentDirectory::forScene(sceneFolder / "scene.lws")) {}
    // The file for a scene path; throws FormatError (file = scenePath) when none is found.
    std::filesystem::path resolve(const std::string& scenePath) const;
    std::shared_ptr<ObjectMesh> operator()(const std::string& scenePath) const;

private:
    ContentDirectory content_;
};

// `file` names the text in errors.
Scene readLws(std::string_view text, const std::string& file, const ObjectLoader& loader);
// Reads a scene file (at most kMaxSceneFileBytes, a regular file), resolving objects in
// `content`; without one, in the scene's folder and its parent (ContentDirectory::forScene).
Scene loadLws(const std::filesystem::path& path);
Scene loadLws(const std::filesystem::path& path, const ContentDirectory& content);

} // namespace refhost
