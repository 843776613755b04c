// The colour of a spherical environment image (a reflection or refraction image) along a
// direction, the same for instances and host surfaces. Each renderer fetches the image's pixels
// its own way.
#pragma once

#include "vecmath/vec3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnix {

// The image seen along the unit direction `d`: longitude from `seamAngle` (radians) around the
// Y axis, latitude from the pole, filtered bilinearly and wrapped across the seam and the poles.
// `pixel(x, y)` answers the pixel at 0 <= x < width, 0 <= y < height as a linear colour C. An
// empty image, or a direction that finds no finite place in it, gives black.
template <class C, class Pixel>
C sphericalLookup(Vec3 d, double seamAngle, int width, int height, const Pixel& pixel) {
    if (width <= 0 || height <= 0) return C{};
    const double u =
        d.z == 0.0 ? 0.0 : (std::atan2(d.x, d.z) - seamAngle) / (2.0 * std::numbers::pi);
    const double v = 0.5 - std::asin(std::clamp(d.y, -1.0, 1.0)) / std::numbers::pi;
    const double x = u * width, y = v * height;
    if (!std::isfinite(x) || !std::isfinite(y)) return C{};
    const double fx = std::floor(x), fy = std::floor(y);
    const long x0 = static_cast<long>(fx), y0 = static_cast<long>(fy);
    const double ax = x - fx, ay = y - fy;
    const auto at = [&](long px, long py) -> C {
        return pixel(static_cast<int>(((px % width) + width) % width),
                     static_cast<int>(((py % height) + height) % height));
    };
    const C top = at(x0, y0) * (1.0 - ax) + at(x0 + 1, y0) * ax;
    const C bottom = at(x0, y0 + 1) * (1.0 - ax) + at(x0 + 1, y0 + 1) * ax;
    return top * (1.0 - ay) + bottom * ay;
}

} // namespace varnix
