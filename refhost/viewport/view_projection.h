// How a viewport maps world space to its pixels: through the scene camera in perspective, or
// orthographically from the top, front or side, fitted to what is drawn.
//
// World space is the host's: X right, Y up, Z forward (left-handed). A camera looks along its
// own +Z with +Y up. Pixel coordinates start at the image's top left with y down.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "refhost/motion/vec3.h"
#include "refhost/scene/matrix34.h"

namespace refhost {

// The kinds of viewport: the scene camera; top (looking down -Y, X right, Z up the image); front
// (looking along +Z, X right, Y up); side (looking along -X from +X, Z right, Y up).
enum class ViewKind { Camera, Top, Front, Side };

// "camera", "top", "front", "side"; nullopt for any other name.
std::optional<ViewKind> viewKindOf(std::string_view name);

// An axis-aligned box in world space; empty until a point is added.
struct Bounds3 {
    Vec3 lo, hi;
    bool empty = true;

    void add(Vec3 p);
};

// The inverse of an affine matrix; nullopt when its 3x3 part is singular (or not finite).
std::optional<Matrix34> affineInverse(const Matrix34& m);

class ViewProjection {
public:
    // Perspective through a camera whose world matrix is `cameraWorld` (scale allowed, not
    // singular). The camera's frame (vertical half-angle atan(1 / zoomFactor), horizontal
    // atan(frameAspect / zoomFactor)) is fitted into width x height, centred. Throws
    // std::invalid_argument for a singular camera matrix, a zoom factor or aspect that is not
    // positive, or an empty image.
    static ViewProjection camera(const Matrix34& cameraWorld, double zoomFactor, double frameAspect,
                                 int width, int height);
    // Orthographic `view` (not Camera) fitted to `bounds` with a 5 % margin on every side; an
    // empty or flat box is widened to one unit. Throws std::invalid_argument for ViewKind::Camera
    // or an empty image.
    static ViewProjection orthographic(ViewKind view, const Bounds3& bounds, int width, int height);

    bool perspective() const { return perspective_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The pixel position of a world point; nullopt when it lies behind the camera's near plane.
    std::optional<std::array<double, 2>> project(Vec3 world) const;
    // The segment a-b cut to the part in front of the near plane, then projected: (x0, y0, x1,
    // y1); nullopt when nothing of it is in front.
    std::optional<std::array<double, 4>> projectSegment(Vec3 a, Vec3 b) const;
    // A world-space length at `world` in pixels (for circles): the length seen square-on.
    double pixelsPerUnit(Vec3 world) const;

    // Distance in front of a perspective camera below which nothing is drawn, in metres.
    static constexpr double nearPlane = 1e-3;

private:
    ViewProjection() = default;
    Vec3 toView(Vec3 world) const { return applyPoint(toView_, world); }
    std::array<double, 2> toPixel(Vec3 view) const;

    bool perspective_ = false;
    Matrix34 toView_;    // world to (right, up, depth)
    double scale_ = 1.0; // pixels per unit of the image plane (per unit tangent in perspective)
    double centerX_ = 0.0, centerY_ = 0.0;
    int width_ = 1, height_ = 1;
};

} // namespace refhost
