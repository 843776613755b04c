#include "refhost/shading/fog_model.h"

#include "refhost/scene/backdrop_color.h"

namespace refhost::shading {

FogModel::FogModel(const Fog& fog, const Backdrop& backdrop)
    : ramp_{static_cast<int>(fog.type), fog.minDistance, fog.maxDistance, fog.minAmount,
            fog.maxAmount},
      fog_(fog), backdrop_(backdrop) {}

Vec3 FogModel::colour(Vec3 direction) const {
    return fog_.backdropFog ? backdropColor(backdrop_, direction) : fog_.color;
}

Vec3 FogModel::blend(Vec3 c, double distance, Vec3 direction) const {
    const double a = amount(distance);
    if (a == 0.0) return c;
    return varnix::fogBlend(c, colour(direction), a);
}

Vec3 FogModel::fade(Vec3 c, double distance) const {
    return varnix::fogFade(c, amount(distance));
}

} // namespace refhost::shading
