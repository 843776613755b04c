#include "render/reflectance.h"

#include "framework/host/lwlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnix {

double sharpenedCosine(double c, double sharpness) {
    if (sharpness == 0.0) return c;
    const double theta = c >= 1.0 ? 0.0 : c <= -1.0 ? std::numbers::pi : std::acos(c);
    const double power = 1.0 + 2.77 * sharpness + 10.23 * sharpness * sharpness * sharpness;
    return std::cos(std::pow(2.0 * theta / std::numbers::pi, power) * std::numbers::pi / 2.0);
}

Reflectance reflectance(const SurfaceSample& s, Vec3 toLight, Vec3 toViewer,
                        unsigned int lightFlags) {
    Reflectance out;
    if (s.transparency < 1.0 && !(lightFlags & LWLFL_NO_DIFFUSE)) {
        const double facing = dot(toLight, s.normal);
        if (s.diffuse != 0.0) {
            const double c = sharpenedCosine(std::max(0.0, facing), s.diffuseSharpness);
            if (c != 0.0) out.diffuse += s.colour * (c * s.diffuse);
        }
        if (s.translucency != 0.0) {
            const double c = sharpenedCosine(std::max(0.0, -facing), s.diffuseSharpness);
            if (c != 0.0) out.diffuse += s.colour * (c * s.translucency);
        }
    }
    if (s.specularity != 0.0 && !(lightFlags & LWLFL_NO_SPECULAR)) {
        const Vec3 halfway = normalize(toLight + toViewer);
        const double c = dot(halfway, s.normal);
        if (c > 0.0) {
            const double g2 = s.glossiness * s.glossiness;
            const double k = std::min(1.0, std::pow(c, s.exponent) * ((g2 + 1.5) * g2 + 0.92));
            out.specular = (Colour::grey(1.0) + (s.colour - Colour::grey(1.0)) * s.colorHighlights) *
                           (k * s.specularity);
        }
    }
    return out;
}

} // namespace varnix
