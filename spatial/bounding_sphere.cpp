#include "spatial/bounding_sphere.h"

#include <algorithm>

namespace varnix {

void BoundingSphere::include(const Box& box) {
    if (box.empty()) return;
    double farthest = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double d =
            std::max(std::fabs(box.min[a] - center[a]), std::fabs(box.max[a] - center[a]));
        farthest += d * d;
    }
    // Rounded up by far more than the square root's rounding.
    radius = std::max(radius, std::sqrt(farthest) * (1.0 + 1e-12));
    reach = radius +
            1e-9 * (radius + std::fabs(center[0]) + std::fabs(center[1]) + std::fabs(center[2]));
}

} // namespace varnix
