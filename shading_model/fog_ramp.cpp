/*
 * Turns a ray distance into a share of fog through a clamped and shaped ramp.
 */
#include "shading_model/fog_ramp.h"

#include <algorithm>
#include <cmath>

namespace varnix {

double FogRamp::amount(double distance) const {
    // The negated test also sends a NaN distance to zero fog.
    if (type == 0 || !(distance < 1e14)) return 0.0;
    double t = std::clamp((distance - minDistance) / std::max(maxDistance - minDistance, 1e-10),
                          0.0, 1.0);
    if (type == 2) t = 1.0 - (1.0 - t) * (1.0 - t);
    if (type == 3) t = std::sin(std::acos(1.0 - t));
    return minAmount + (maxAmount - minAmount) * t;
}

} // namespace varnix
