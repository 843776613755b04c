#include "refhost/shading/reflectance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/host/lwlight.h"
#include "refhost/shading/shading_math.h"

namespace refhost::shading {

namespace {

double sharpened(double c, double sharpness) {
    if (sharpness == 0.0) return c;
    const double theta = c >= 1.0 ? 0.0 : c <= -1.0 ? std::numbers::pi : std::acos(c);
    const double power = 1.0 + 2.77 * sharpness + 10.23 * sharpness * sharpness * sharpness;
    return std::cos(std::pow(2.0 * theta / std::numbers::pi, power) * std::numbers::pi / 2.0);
}

} // namespace

Reflectance reflectance(const SurfaceSample& s, Vec3 toLight, Vec3 view, unsigned lightFlags) {
    Reflectance r;
    if (s.transparency < 1.0 && !(lightFlags & LWLFL_NO_DIFFUSE)) {
        const double ln = dot(toLight, s.normal);
        if (s.diffuse != 0.0) {
            const double c = sharpened(std::max(0.0, ln), s.diffuseSharpness);
            if (c != 0.0) r.diffuse = r.diffuse + s.colour * (c * s.diffuse);
        }
        if (s.translucency != 0.0) {
            const double c = sharpened(std::max(0.0, -ln), s.diffuseSharpness);
            if (c != 0.0) r.diffuse = r.diffuse + s.colour * (c * s.translucency);
        }
    }
    if (s.specularity != 0.0 && !(lightFlags & LWLFL_NO_SPECULAR)) {
        const Vec3 h = normalize(toLight + view);
        const double c = dot(h, s.normal);
        if (c > 0.0) {
            const double g2 = s.glossiness * s.glossiness;
            const double k = std::min(1.0, std::pow(c, s.exponent) * ((g2 + 1.5) * g2 + 0.92));
            r.specular = (splat(1.0) + (s.colour - splat(1.0)) * s.colorHighlights) *
                         (k * s.specularity);
        }
    }
    return r;
}

} // namespace refhost::shading
