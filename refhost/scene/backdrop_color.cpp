#include "refhost/scene/backdrop_color.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace refhost {

Vec3 backdropColor(const Backdrop& b, Vec3 d) {
    if (!b.gradient) return b.color;
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const double y = len > 0.0 ? std::clamp(d.y / len, -1.0, 1.0) : 0.0;
    const double e = std::asin(std::fabs(y)) / (0.5 * std::numbers::pi);
    auto mix = [](Vec3 a, Vec3 c, double t) { return a * (1.0 - t) + c * t; };
    if (y >= 0.0)
        return mix(b.sky, b.zenith, 1.0 - std::pow(1.0 - e, std::max(b.skySqueeze, 0.0)));
    return mix(b.ground, b.nadir, 1.0 - std::pow(1.0 - e, std::max(b.groundSqueeze, 0.0)));
}

} // namespace refhost
