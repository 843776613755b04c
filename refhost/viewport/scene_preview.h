// `varnix preview` as calls: a scene's viewport with every custom object's drawing, as the host
// shows it at one frame, written as SVG or PNG.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include "refhost/session/host_session.h"
#include "refhost/viewport/picture_canvas.h"
#include "refhost/viewport/view_projection.h"
#include "refhost/viewport/viewport_image.h"

namespace refhost {

// The largest picture side in pixels, for a size asked for and for the camera's frame size alike:
// enough for any screen, small enough that a typo cannot ask for gigabytes (16384 x 16384 RGBA
// pixels are 1 GiB).
inline constexpr int kMaxPreviewSide = 16384;

struct PreviewOptions {
    ViewKind view = ViewKind::Camera;
    std::optional<int> frame; // default: the scene's current frame
    int width = 0;         // 0: the scene camera's frame size (640 x 480 without a camera); at most
    int height = 0;        // kMaxPreviewSide
    bool selected = false; // draw every custom object as selected
};

// In an attached session: moves the host to the frame, tells every custom object instance the
// new time (newTime), lets each draw through a recording access (evaluate) and renders the
// host's objects and the recorded calls through the view, as vectors (at most
// VectorCanvas::kDefaultLimit lines, points and texts; more throw std::length_error). The camera
// view needs a current camera; without one, or with a camera the view cannot be made from (zero
// zoom, singular transform), throws SessionError naming the scene file, as it does for a camera
// frame size above kMaxPreviewSide when no size is given.
ViewportImage previewImage(HostSession& session, const PreviewOptions& options);

// The same picture drawn straight into `picture` as the module draws, call by call: nothing is
// kept in between, so memory does not grow with the number of instances. An orthographic view is
// fitted to what is drawn, so the custom objects draw twice: once to be measured, once into the
// picture, which must be of the size previewSize answers.
void drawPreview(HostSession& session, const PreviewOptions& options, PictureCanvas& picture);

// The picture's size: the options' size, else the current camera's frame size (640 x 480 without
// a camera); throws SessionError naming `sceneFile` when the frame size is above
// kMaxPreviewSide.
std::pair<int, int> previewSize(const Scene& scene, const PreviewOptions& options,
                                const std::string& sceneFile);

// Loads `scene`, attaches the module's instances and writes the picture to `output` (.svg or
// .png, checked before anything is loaded): a PNG is drawn straight into its pixels, an SVG keeps
// its lines (at most VectorCanvas::kDefaultLimit elements). The file is written through a
// temporary that replaces it, so that a failure leaves no half-written picture. Throws
// FormatError or SessionError whose message names the file.
void previewScene(const std::filesystem::path& scene, const std::filesystem::path& output,
                  const SessionOptions& session, const PreviewOptions& options);

} // namespace refhost
