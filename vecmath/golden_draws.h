// The two golden-ratio draws that every stateless random number of the project is made of: the
// hash of an element or item number, and a further draw from a value under a key. The module's
// instances draw their random values with them and both renderers spread their light and blur
// samples with them. Pure maths, standard library only.
#pragma once

#include <cmath>
#include <cstdint>

namespace varnix {

inline constexpr double goldenRatio = 1.618033988749895;

// frac((sin n + 1) ((n mod 69761) + 0.42)^2 φ), in [0, 1).
inline double goldenHash(std::uint32_t n) {
    const double m = static_cast<double>(n % 69761u);
    const double x =
        ((std::sin(static_cast<double>(n)) + 1.0) * (m + 0.42)) * (m + 0.42) * goldenRatio;
    return x - std::floor(x);
}

// frac((φ k + v) (k + φ)); key 0 gives v itself. In [0, 1) for v in [0, 1).
inline double goldenDraw(double v, std::uint32_t k) {
    if (k == 0) return v;
    const double kd = static_cast<double>(k);
    const double x = (goldenRatio * kd + v) * (kd + goldenRatio);
    return x - std::floor(x);
}

} // namespace varnix
