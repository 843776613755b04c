#include "refhost/viewport/view_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace refhost {

namespace {

void requireImage(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a viewport needs a width and a height of at least 1 pixel");
}

// Rows of the world-to-view rotation of each orthographic view: image right, image up, depth.
Matrix34 orthographicAxes(ViewKind view) {
    Matrix34 m;
    const auto set = [&m](Vec3 right, Vec3 up, Vec3 depth) {
        const Vec3 rows[3] = {right, up, depth};
        for (int r = 0; r < 3; ++r) {
            m.m[4 * r] = rows[r].x;
            m.m[4 * r + 1] = rows[r].y;
            m.m[4 * r + 2] = rows[r].z;
            m.m[4 * r + 3] = 0.0;
        }
    };
    switch (view) {
    case ViewKind::Top:
        set({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
        break;
    case ViewKind::Front:
        set({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        break;
    case ViewKind::Side:
        set({0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
        break;
    case ViewKind::Camera:
        throw std::invalid_argument("the camera view is not orthographic");
    }
    return m;
}

} // namespace

std::optional<ViewKind> viewKindOf(std::string_view name) {
    if (name == "camera") return ViewKind::Camera;
    if (name == "top") return ViewKind::Top;
    if (name == "front") return ViewKind::Front;
    if (name == "side") return ViewKind::Side;
    return std::nullopt;
}

void Bounds3::add(Vec3 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

std::optional<Matrix34> affineInverse(const Matrix34& a) {
    const double det = determinantLinear(a);
    if (!std::isfinite(det) || det == 0.0) return std::nullopt;
    return inverse(a);
}

ViewProjection ViewProjection::camera(const Matrix34& cameraWorld, double zoomFactor,
                                      double frameAspect, int width, int height) {
    requireImage(width, height);
    if (!(zoomFactor > 0.0) || !(frameAspect > 0.0) || !std::isfinite(zoomFactor) ||
        !std::isfinite(frameAspect))
        throw std::invalid_argument("the camera's zoom factor and frame aspect must be positive");
    const std::optional<Matrix34> toView = affineInverse(cameraWorld);
    if (!toView) throw std::invalid_argument("the camera's transform is singular");
    ViewProjection p;
    p.perspective_ = true;
    p.toView_ = *toView;
    p.width_ = width;
    p.height_ = height;
    const double halfHeight = 1.0 / zoomFactor; // tangent of the vertical half-angle
    const double halfWidth = frameAspect / zoomFactor;
    p.scale_ = std::min(width / (2.0 * halfWidth), height / (2.0 * halfHeight));
    p.centerX_ = width * 0.5;
    p.centerY_ = height * 0.5;
    return p;
}

ViewProjection ViewProjection::orthographic(ViewKind view, const Bounds3& bounds, int width,
                                            int height) {
    requireImage(width, height);
    ViewProjection p;
    p.perspective_ = false;
    p.toView_ = orthographicAxes(view);
    p.width_ = width;
    p.height_ = height;
    // The box's extent across the image, from its eight corners.
    Bounds3 seen;
    const Vec3 lo = bounds.empty ? Vec3{} : bounds.lo;
    const Vec3 hi = bounds.empty ? Vec3{} : bounds.hi;
    for (int corner = 0; corner < 8; ++corner)
        seen.add(p.toView(
            {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
    double spanX = seen.hi.x - seen.lo.x, spanY = seen.hi.y - seen.lo.y;
    if (std::max(spanX, spanY) < 1e-9) spanX = spanY = 1.0; // a single point: one unit across
    const double inf = std::numeric_limits<double>::infinity();
    p.scale_ =
        0.9 * std::min(spanX > 0.0 ? width / spanX : inf, spanY > 0.0 ? height / spanY : inf);
    const double midX = (seen.lo.x + seen.hi.x) * 0.5, midY = (seen.lo.y + seen.hi.y) * 0.5;
    p.centerX_ = width * 0.5 - midX * p.scale_;
    p.centerY_ = height * 0.5 + midY * p.scale_;
    return p;
}

std::array<double, 2> ViewProjection::toPixel(Vec3 view) const {
    if (perspective_)
        return {centerX_ + view.x / view.z * scale_, centerY_ - view.y / view.z * scale_};
    return {centerX_ + view.x * scale_, centerY_ - view.y * scale_};
}

std::optional<std::array<double, 2>> ViewProjection::project(Vec3 world) const {
    const Vec3 v = toView(world);
    if (perspective_ && !(v.z >= nearPlane)) return std::nullopt;
    return toPixel(v);
}

std::optional<std::array<double, 4>> ViewProjection::projectSegment(Vec3 a, Vec3 b) const {
    Vec3 va = toView(a), vb = toView(b);
    if (perspective_) {
        const bool inA = va.z >= nearPlane, inB = vb.z >= nearPlane;
        if (!inA && !inB) return std::nullopt;
        if (!inA || !inB) {
            const double t = (nearPlane - va.z) / (vb.z - va.z);
            const Vec3 cut = va + (vb - va) * t;
            (inA ? vb : va) = {cut.x, cut.y, nearPlane};
        }
    }
    const auto pa = toPixel(va), pb = toPixel(vb);
    return std::array<double, 4>{pa[0], pa[1], pb[0], pb[1]};
}

double ViewProjection::pixelsPerUnit(Vec3 world) const {
    if (!perspective_) return scale_;
    const Vec3 v = toView(world);
    // Only the rotation of the view matters for the length; its scale is the camera's.
    const double unit = std::sqrt(toView_.m[0] * toView_.m[0] + toView_.m[1] * toView_.m[1] +
                                  toView_.m[2] * toView_.m[2]);
    return v.z >= nearPlane ? scale_ * unit / v.z : 0.0;
}

} // namespace refhost
