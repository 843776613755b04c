#include "refhost/session/scene_commands.h"

#include <set>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/session/scene_report.h"
#include "refhost/session/scene_report_text.h"

namespace refhost {

std::string sceneInfo(const std::filesystem::path& scene, const SessionOptions& options,
                      bool json) {
    HostSession session(loadScene(scene, options), scene.string(), options);
    session.attachInstances();
    const SceneReport report = buildSceneReport(session);
    return json ? formatSceneReportJson(report) : formatSceneReportText(report);
}

std::vector<std::string> resaveScene(const std::filesystem::path& scene,
                                     const std::filesystem::path& output,
                                     const SessionOptions& options) {
    HostSession session(loadScene(scene, options), scene.string(), options);
    session.attachInstances();
    session.saveInstances();
    saveLws(session.scene(), output);

    std::vector<std::string> warnings;
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    const ContentDirectoryLoader objects(contentDirectoryOf(options, output));
    std::set<std::string> checked;
    for (const std::unique_ptr<Item>& item : session.scene().items(ItemType::Object)) {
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
