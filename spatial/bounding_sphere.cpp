#include "spatial/bounding_sphere.h"

#include <algorithm>
#include <numbers>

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

bool sphereFitsBetter(const BoundingSphere& sphere, const Box& box) {
    if (sphere.radius < 0.0 || box.empty()) return false;
    const double x = static_cast<double>(box.max[0]) - box.min[0];
    const double y = static_cast<double>(box.max[1]) - box.min[1];
    const double z = static_cast<double>(box.max[2]) - box.min[2];
    const double boxSurface = 2.0 * (x * y + y * z + z * x);
    const double sphereSurface = 4.0 * std::numbers::pi * sphere.radius * sphere.radius;
    return sphereSurface <= 0.8 * boxSurface;
}

} // namespace varnix
