// 3x4 float matrices (row-major, column-vector convention, as in InstanceNode) applied in double
// precision: pure maths.
#pragma once

#include <cmath>

namespace varnix {

// out = M·(p, 1).
inline void applyPoint(const float m[12], const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

// out = (3x3 part of M)·v.
inline void applyVector(const float m[12], const double v[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m[4 * r] * v[0] + m[4 * r + 1] * v[1] + m[4 * r + 2] * v[2];
}

inline double length3(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace varnix
