#include "refhost/shading/fog_model.h"

#include <algorithm>
#include <cmath>

#include "refhost/scene/backdrop_color.h"

namespace refhost::shading {

FogModel::FogModel(const Fog& fog, const Backdrop& backdrop)
    : type_(fog.type == FogType::Realistic ? 1 : static_cast<int>(fog.type)), fog_(fog),
      backdrop_(backdrop) {}

double FogModel::amount(double distance) const {
    if (type_ == 0 || !(distance < 1e14)) return 0.0;
    double t = std::clamp((distance - fog_.minDistance) /
                              std::max(fog_.maxDistance - fog_.minDistance, 1e-10),
                          0.0, 1.0);
    if (type_ == 2) t = 1.0 - (1.0 - t) * (1.0 - t);
    else if (type_ == 3) t = std::sin(std::acos(1.0 - t));
    return fog_.minAmount + (fog_.maxAmount - fog_.minAmount) * t;
}

Vec3 FogModel::blend(Vec3 c, double distance, Vec3 direction) const {
    const double a = amount(distance);
    if (a == 0.0) return c;
    const Vec3 fogColour = fog_.backdropFog ? backdropColor(backdrop_, direction) : fog_.color;
    return c + (fogColour - c) * a;
}

Vec3 FogModel::fade(Vec3 c, double distance) const {
    return c * (1.0 - amount(distance));
}

} // namespace refhost::shading
