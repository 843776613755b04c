#include "refhost/render/camera_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/services/camera_info_service.h"
#include "refhost/shading/shading_math.h"

namespace refhost::render {

namespace {

struct Polar {
    double radius, degrees;
};

// The lens table: positions of the lens per pass for 9, 17 and 33 passes (polar, aperture units).
constexpr std::array<Polar, 10> kLens9{{{0, 0},
                                        {0.5, 300},
                                        {0.5, 120},
                                        {0.2, 330},
                                        {0.5, 180},
                                        {0.5, 0},
                                        {0.2, 210},
                                        {0.5, 60},
                                        {0.5, 240},
                                        {0, 0}}};
constexpr std::array<Polar, 18> kLens17{{{0, 0},      {0.5, 288},   {0.25, 150}, {0.5, 36},
                                         {0.5, 216},  {0.25, 270},  {0.5, 108},  {0.25, 30},
                                         {0.5, 180},  {0.5, 0},     {0.25, 210}, {0.5, 72},
                                         {0.25, 90},  {0.5, 324},   {0.5, 144},  {0.25, 330},
                                         {0.5, 252},  {0, 0}}};
constexpr double kThird = 1.0 / 3.0, kSixth = 1.0 / 6.0;
constexpr std::array<Polar, 33> kLens33{{{0, 0},        {0.5, 292.5},   {kThird, 144},
                                         {0.5, 45},     {0.5, 202.5},   {kSixth, 270},
                                         {kThird, 72},  {0.5, 337.5},   {kThird, 180},
                                         {0.5, 90},     {kSixth, 30},   {0.5, 247.5},
                                         {kThird, 324}, {0.5, 135},     {0.5, 22.5},
                                         {kSixth, 150}, {kThird, 252},  {0.5, 180},
                                         {kThird, 36},  {0.5, 315},     {kSixth, 90},
                                         {0.5, 225},    {kThird, 0},    {0.5, 157.5},
                                         {0.5, 270},    {kSixth, 330},  {kThird, 216},
                                         {0.5, 112.5},  {kThird, 288},  {0.5, 67.5},
                                         {kSixth, 210}, {0.5, 0},       {kThird, 108}}};

template <std::size_t N> LensOffset entry(const std::array<Polar, N>& table, int usable, int pass) {
    const int i = std::clamp(pass, 0, usable);
    if (static_cast<std::size_t>(i) >= N) return {};
    const double a = table[static_cast<std::size_t>(i)].degrees * std::numbers::pi / 180.0;
    const double r = table[static_cast<std::size_t>(i)].radius * 0.96;
    return {r * std::cos(a), r * std::sin(a)};
}

// Base-2 radical inverse of i, in [0, 1).
double radicalInverse(unsigned i) {
    double result = 0.0, f = 0.5;
    for (; i; i >>= 1, f *= 0.5)
        if (i & 1u) result += f;
    return result;
}

} // namespace

LensOffset lensOffset(int passes, int pass) {
    switch (passes) {
    case 9:
        return entry(kLens9, 9, pass);
    case 17:
        return entry(kLens17, 17, pass);
    case 33:
        return entry(kLens33, 33, pass);
    default:
        return {};
    }
}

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
        if (depthOfField) p.lens = lensOffset(n, i);
        p.time = frameTime;
        if (motionBlur && n > 1) p.time = frameTime - blurFrames / fps * (1.0 - (i + 0.5) / n);
    }
    return plan;
}

} // namespace refhost::render
