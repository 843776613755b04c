// Colour helpers of the host's shading, over the scene's Vec3. Colours are Vec3 too
// (red, green, blue in x, y, z; linear, 0..1 nominal).
#pragma once

#include <cmath>

#include "refhost/motion/vec3.h"
#include "vecmath/colour.h"

namespace refhost::shading {

// dot, cross, length and normalize are the neutral maths' (vecmath/vec3.h); luminance,
// negligible and finiteNonNegative the neutral colour rules (vecmath/colour.h).

// Component-wise product.
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 splat(double v) { return {v, v, v}; }
// Writes `v` into a host record's three doubles; a null `out` is left alone.
inline void store(Vec3 v, double* out) {
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline bool isFinite(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

} // namespace refhost::shading
