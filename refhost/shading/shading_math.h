// Colour helpers of the host's shading, over the scene's Vec3. Colours are Vec3 too
// (red, green, blue in x, y, z; linear, 0..1 nominal).
#pragma once

#include <cmath>

#include "refhost/motion/vec3.h"

namespace refhost::shading {

// dot, cross, length and normalize are the neutral maths' (vecmath/vec3.h).
// Component-wise product.
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 splat(double v) { return {v, v, v}; }
// 0.299 R + 0.587 G + 0.114 B.
inline double luminance(Vec3 c) { return 0.299 * c.x + 0.587 * c.y + 0.114 * c.z; }
// Negative and non-finite components become 0.
inline Vec3 clampColor(Vec3 c) {
    auto f = [](double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; };
    return {f(c.x), f(c.y), f(c.z)};
}
// Writes `v` into a host record's three doubles; a null `out` is left alone.
inline void store(Vec3 v, double* out) {
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vec3 load(const double* in) { return {in[0], in[1], in[2]}; }
inline bool isFinite(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

} // namespace refhost::shading
