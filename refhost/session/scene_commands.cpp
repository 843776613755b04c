#include "refhost/session/scene_commands.h"

#include "refhost/formats/lws_writer.h"
#include "refhost/session/saved_scene_check.h"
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

    return objectsNotFoundFrom(session.scene(), output, options);
}

} // namespace refhost
