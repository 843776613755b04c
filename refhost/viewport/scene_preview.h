// `varnix preview` as calls: a scene's viewport with every custom object's drawing, as the host
// shows it at one frame, written as SVG or PNG.
#pragma once

#include <filesystem>
#include <optional>

#include "refhost/session/host_session.h"
#include "refhost/viewport/view_projection.h"
#include "refhost/viewport/viewport_image.h"

namespace refhost {

struct PreviewOptions {
    ViewKind view = ViewKind::Camera;
    std::optional<int> frame; // default: the scene's current frame
    int width = 0;            // 0: the scene camera's frame size (640 x 480 without a camera)
    int height = 0;
    bool selected = false; // draw every custom object as selected
};

// In an attached session: moves the host to the frame, tells every custom object instance the
// new time (newTime), lets each draw through a recording access (evaluate) and renders the
// host's objects and the recorded calls through the view. The camera view needs a current
// camera; without one, or with a camera the view cannot be made from (zero zoom, singular
// transform), throws SessionError naming the scene file.
ViewportImage previewImage(HostSession& session, const PreviewOptions& options);

// Loads `scene`, attaches the module's instances, draws as previewImage does and writes the
// picture to `output` (.svg or .png, checked before anything is loaded), through a temporary
// file that replaces it, so that a failure leaves no half-written picture. Throws FormatError or
// SessionError whose message names the file.
void previewScene(const std::filesystem::path& scene, const std::filesystem::path& output,
                  const SessionOptions& session, const PreviewOptions& options);

} // namespace refhost
