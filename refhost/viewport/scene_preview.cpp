#include "refhost/viewport/scene_preview.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/out_of_memory.h"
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

const Item* currentCamera(const Scene& scene) {
    const Item* camera = scene.item(scene.currentCamera);
    return camera && camera->type == ItemType::Camera ? camera : nullptr;
}

// Moves the host to the frame and tells every custom object the new time, through which the
// module reads it; answers the time.
double startFrame(HostSession& session, const PreviewOptions& options) {
    ServiceHost& host = session.host();
    host.setFrame(options.frame.value_or(session.scene().currentFrame));
    for (AttachedPlugin& plugin : session.plugins()) {
        if (plugin.instance.kind() != HandlerKind::CustomObject) continue;
        if (const LWError error = plugin.instance.newTime(host.frame(), host.time()))
            throw SessionError(session.place(plugin.item, plugin.className, plugin.serverName) +
                               ": newTime failed: " + error);
    }
    return host.time();
}

// The host's objects, then every custom object's drawing as it draws it.
void paintScene(HostSession& session, const PreviewOptions& options, double time,
                WorldCanvas& canvas) {
    drawHostObjects(session.scene(), time, canvas);
    for (AttachedPlugin& plugin : session.plugins()) {
        if (plugin.instance.kind() != HandlerKind::CustomObject) continue;
        CustomObjectPainter painter(session.scene(), plugin.item, time, canvas);
        DrawRecorder recorder(viewOf(options.view), options.selected,
                              [&painter](const DrawCall& call) { painter.draw(call); });
        plugin.instance.evaluateCustomObject(&recorder.access());
    }
}

ViewProjection projectionOf(HostSession& session, const PreviewOptions& options, double time,
                            int width, int height) {
    try {
        if (options.view != ViewKind::Camera) {
            BoundsCanvas measured;
            paintScene(session, options, time, measured);
            return ViewProjection::orthographic(options.view, measured.bounds(), width, height);
        }
        const Item* camera = currentCamera(session.scene());
        if (!camera) throw std::invalid_argument("the scene has no camera to look through");
        const std::optional<Matrix34> world = worldMatrix(session.scene(), camera->id, time);
        const CameraProperties& c = camera->camera;
        const double aspect =
            c.frameHeight > 0 ? c.frameWidth * c.pixelAspect / c.frameHeight : 0.0;
        return ViewProjection::camera(world.value_or(Matrix34{}), c.zoomFactor, aspect, width,
                                      height);
    } catch (const std::invalid_argument& e) {
        throw SessionError(session.sceneFile() + ": camera view: " + e.what());
    }
}

} // namespace

std::pair<int, int> previewSize(const Scene& scene, const PreviewOptions& options,
                                const std::string& sceneFile) {
    if (options.width > 0 && options.height > 0) return {options.width, options.height};
    const Item* camera = currentCamera(scene);
    if (!camera) return {640, 480};
    const int width = camera->camera.frameWidth, height = camera->camera.frameHeight;
    if (width > kMaxPreviewSide || height > kMaxPreviewSide)
        throw SessionError(sceneFile + ": the camera's frame size " + std::to_string(width) +
                           " x " + std::to_string(height) + " is above the preview's limit of " +
                           std::to_string(kMaxPreviewSide) + " pixels a side; give a smaller size");
    return {width, height};
}

void drawPreview(HostSession& session, const PreviewOptions& options, PictureCanvas& picture) {
    const auto [width, height] = previewSize(session.scene(), options, session.sceneFile());
    const double time = startFrame(session, options);
    const ViewProjection projection = projectionOf(session, options, time, width, height);
    ProjectingCanvas canvas(projection, picture);
    paintScene(session, options, time, canvas);
}

ViewportImage previewImage(HostSession& session, const PreviewOptions& options) {
    const auto [width, height] = previewSize(session.scene(), options, session.sceneFile());
    VectorCanvas picture(width, height);
    drawPreview(session, options, picture);
    return picture.take();
}

void previewScene(const std::filesystem::path& scene, const std::filesystem::path& output,
                  const SessionOptions& sessionOptions, const PreviewOptions& options) {
    const std::string extension = lowerExtension(output);
    if (extension != ".svg" && extension != ".png")
        throw FormatError(output.string(), "",
                          "unknown picture type \"" + extension + "\" (use .svg or .png)");
    HostSession session(loadScene(scene, sessionOptions), scene.string(), sessionOptions);
    session.attachInstances();
    const auto [width, height] = previewSize(session.scene(), options, session.sceneFile());
    if (extension == ".svg") {
        VectorCanvas picture(width, height);
        try {
            drawPreview(session, options, picture);
        } catch (const std::length_error& e) {
            throw FormatError(output.string(), "", e.what());
        }
        return writeSvg(picture.image(), output);
    }
    std::optional<RasterCanvas> picture;
    try {
        picture.emplace(width, height, kViewportBackground);
    } catch (const std::bad_alloc&) {
        throw FormatError(output.string(), "",
                          outOfMemoryMessage("the " + std::to_string(width) + " x " +
                                                 std::to_string(height) + " picture",
                                             4 * std::uintmax_t(width) * std::uintmax_t(height)));
    }
    drawPreview(session, options, *picture);
    writePngPixels(picture->take(), width, height, output);
}

} // namespace refhost
