/*
 * Sharpens a diffuse cosine by reshaping its angle.
 */
#include "shading_model/reflectance.h"

#include <numbers>

namespace varnix {

double sharpenedCosine(double c, double sharpness) {
    if (sharpness == 0.0) return c;
    // Rounding can carry c past 1 or -1, where acos gives NaN, so the ends are set directly.
    const double theta = c >= 1.0 ? 0.0 : c <= -1.0 ? std::numbers::pi : std::acos(c);
    const double power = 1.0 + 2.77 * sharpness + 10.23 * sharpness * sharpness * sharpness;
    return std::cos(std::pow(2.0 * theta / std::numbers::pi, power) * std::numbers::pi / 2.0);
}

} // namespace varnix
