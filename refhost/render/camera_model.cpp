#include "refhost/render/camera_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/services/camera_info_service.h"
#include "refhost/shading/shading_math.h"

namespace refhost::render {

namespace {

// Base-2 radical inverse of i, in [0, 1).
double radicalInverse(unsigned i) {
    double result = 0.0, f = 0.5;
    for (; i; i >>= 1, f *= 0.5)
        if (i & 1u) result += f;
    return result;
}

} // namespace

CameraModel::CameraModel(const Scene& scene, ItemId camera, double time, int width, int height) {
    const Item* item = scene.item(camera);
    CameraProperties c;
    if (item && item->type == ItemType::Camera) c = item->camera;
    width_ = width > 0 ? width : c.frameWidth;
    height_ = height > 0 ? height : c.frameHeight;
    zoom_ = std::max(c.zoomFactor, 1e-10);
    focalDistance_ = c.focalDistance;
    pixelAspect_ = c.pixelAspect;
    dof_ = c.depthOfField;
    aperture_ = zoom_ * kHalfFilmHeightMm / c.fStop * 0.001;
    const Matrix34 world = worldMatrix(scene, camera, time).value_or(Matrix34{});
    position_ = itemParam(scene, camera, ItemParam::WorldPosition, time).value_or(Vec3{});
    right_ = world.column(0);
    up_ = world.column(1);
    forward_ = world.column(2);
    const double aspect = width_ * pixelAspect_ / height_;
    frustum_ = 2.0 * (aspect / zoom_) / width_; // 2 tan(hfov / 2) / w
}

CameraRay CameraModel::ray(double sx, double sy, LensOffset lens) const {
    const double w = width_, h = height_, fd = focalDistance_;
    const double u = (sx + 0.5 - w / 2.0) * pixelAspect_ / (h / 2.0);
    const double v = (h / 2.0 - sy - 0.5) / (h / 2.0);
    Vec3 d = forward_ * fd + up_ * (v * fd / zoom_) + right_ * (u * fd / zoom_);
    Vec3 origin = position_;
    if (dof_ && (lens.x != 0.0 || lens.y != 0.0)) {
        const Vec3 offset = normalize(right_) * (aperture_ * lens.x) +
                            normalize(up_) * (aperture_ * lens.y);
        origin = origin + offset;
        d = d - offset;
    }
    return {origin, normalize(d)};
}

std::vector<PassPlan> planPasses(int passes, double frameTime, double fps, bool motionBlur,
                                 double blurFrames, bool depthOfField) {
    std::vector<PassPlan> plan(static_cast<std::size_t>(std::max(1, passes)));
    const int n = static_cast<int>(plan.size());
    for (int i = 0; i < n; ++i) {
        PassPlan& p = plan[static_cast<std::size_t>(i)];
        if (n > 1) {
            p.jitterX = (i + 0.5) / n - 0.5;
            p.jitterY = radicalInverse(static_cast<unsigned>(i)) + 0.5 / n - 0.5;
        }
        if (depthOfField) p.lens = varnix::lensOffset(n, i);
        p.time = frameTime;
        if (motionBlur && n > 1) p.time = frameTime - blurFrames / fps * (1.0 - (i + 0.5) / n);
    }
    return plan;
}

} // namespace refhost::render
