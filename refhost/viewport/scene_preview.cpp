#include "refhost/viewport/scene_preview.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/session/session_error.h"
#include "refhost/viewport/draw_recorder.h"
#include "refhost/viewport/viewport_drawing.h"

namespace refhost {

namespace {

int viewOf(ViewKind view) {
    switch (view) {
    case ViewKind::Top:
        return LWVIEW_XZ;
    case ViewKind::Front:
        return LWVIEW_XY;
    case ViewKind::Side:
        return LWVIEW_ZY;
    case ViewKind::Camera:
        break;
    }
    return LWVIEW_CAMERA;
}

std::string lowerExtension(const std::filesystem::path& path) {
    std::string e = path.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

} // namespace

ViewportImage previewImage(HostSession& session, const PreviewOptions& options) {
    Scene& scene = session.scene();
    ServiceHost& host = session.host();
    host.setFrame(options.frame.value_or(scene.currentFrame));
    const double time = host.time();

    const Item* camera = scene.item(scene.currentCamera);
    if (camera && camera->type != ItemType::Camera) camera = nullptr;
    int width = options.width, height = options.height;
    if (width <= 0 || height <= 0) {
        width = camera ? camera->camera.frameWidth : 640;
        height = camera ? camera->camera.frameHeight : 480;
    }

    ViewportDrawing drawing;
    drawing.addHostObjects(scene, time);
    for (AttachedPlugin& plugin : session.plugins()) {
        if (plugin.instance.kind() != HandlerKind::CustomObject) continue;
        // The module reads the time from its services, which it refreshes at newTime.
        if (const LWError error = plugin.instance.newTime(host.frame(), time))
            throw SessionError(session.place(plugin.item, plugin.className, plugin.serverName) +
                               ": newTime failed: " + error);
        DrawRecorder recorder(viewOf(options.view), options.selected);
        plugin.instance.evaluateCustomObject(&recorder.access());
        drawing.addCustomObject(recorder, scene, plugin.item, time);
    }

    try {
        if (options.view != ViewKind::Camera)
            return drawing.render(
                ViewProjection::orthographic(options.view, drawing.bounds(), width, height));
        if (!camera) throw std::invalid_argument("the scene has no camera to look through");
        const std::optional<Matrix34> world = worldMatrix(scene, camera->id, time);
        const CameraProperties& c = camera->camera;
        const double aspect =
            c.frameHeight > 0 ? c.frameWidth * c.pixelAspect / c.frameHeight : 0.0;
        return drawing.render(ViewProjection::camera(world.value_or(Matrix34{}), c.zoomFactor,
                                                     aspect, width, height));
    } catch (const std::invalid_argument& e) {
        throw SessionError(session.sceneFile() + ": camera view: " + e.what());
    }
}

void previewScene(const std::filesystem::path& scene, const std::filesystem::path& output,
                  const SessionOptions& sessionOptions, const PreviewOptions& options) {
    const std::string extension = lowerExtension(output);
    if (extension != ".svg" && extension != ".png")
        throw FormatError(output.string(), "",
                          "unknown picture type \"" + extension + "\" (use .svg or .png)");
    HostSession session(loadScene(scene, sessionOptions), scene.string(), sessionOptions);
    session.attachInstances();
    writeViewportImage(previewImage(session, options), output);
}

} // namespace refhost
