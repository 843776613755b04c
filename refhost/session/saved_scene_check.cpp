#include "refhost/session/saved_scene_check.h"

#include <set>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"

namespace refhost {

std::vector<std::string> objectsNotFoundFrom(const Scene& scene,
                                             const std::filesystem::path& output,
                                             const SessionOptions& options) {
    std::vector<std::string> warnings;
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    const ContentDirectoryLoader objects(contentDirectoryOf(options, output));
    std::set<std::string> checked;
    for (const std::unique_ptr<Item>& item : scene.items(ItemType::Object)) {
        const std::string& path = item->object.filePath;
        if (path.empty() || !checked.insert(path).second) continue;
        try {
            objects.resolve(path);
        } catch (const FormatError&) {
            warnings.push_back(output.string() + ": object file \"" + path +
                               "\" is not found from the scene's folder " + folder.string());
        }
    }
    return warnings;
}

} // namespace refhost
