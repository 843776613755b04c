// Sine and cosine together, for the rotation of every instance: the library's sin and cos are
// the largest single cost of building nodes. Pure maths, no host header.
#pragma once

#include <cmath>
#include <cstdint>

namespace varnix {

// Arguments up to this magnitude (radians) take the fast path; larger ones, NaN and infinities
// go to the library. Below it the quadrant count q < 2^17, so q times each 33-bit part of π/2 is
// exact and the reduction loses nothing.
inline constexpr double sinCosFastLimit = 1e5;

// sin(x) and cos(x) to within about 2 units in the last place of the library's values (the
// polynomials of the classic fdlibm kernels on [−π/4, π/4] after a three-part reduction by π/2).
inline void sinCos(double x, double& s, double& c) {
    if (!(std::abs(x) < sinCosFastLimit)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    // Nearest multiple of π/2, rounded by the 1.5·2^52 addition (exact for |q| < 2^51).
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double round = 6755399441055744.0; // 1.5·2^52
    const double q = (x * twoOverPi + round) - round;
    // π/2 in three parts of 33, 33 and 53 bits.
    constexpr double pio2a = 1.57079632673412561417e+00;
    constexpr double pio2b = 6.07710050630396597660e-11;
    constexpr double pio2c = 2.02226624879595063154e-21;
    const double r = ((x - q * pio2a) - q * pio2b) - q * pio2c;

    const double z = r * r;
    const double sinR =
        r +
        r * z *
            (-1.66666666666666324348e-01 +
             z * (8.33333333332248946124e-03 +
                  z * (-1.98412698298579493134e-04 +
                       z * (2.75573137070700676789e-06 +
                            z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double cosR =
        1.0 - (0.5 * z - z * z *
                             (4.16666666666666019037e-02 +
                              z * (-1.38888888888741095749e-03 +
                                   z * (2.48015872894767294178e-05 +
                                        z * (-2.75573143513906633035e-07 +
                                             z * (2.08757232129817482790e-09 +
                                                  z * -1.13596475577881948265e-11))))));
    switch (static_cast<std::int64_t>(q) & 3) {
    case 0:
        s = sinR;
        c = cosR;
        break;
    case 1:
        s = cosR;
        c = -sinR;
        break;
    case 2:
        s = -sinR;
        c = -cosR;
        break;
    default:
        s = -cosR;
        c = sinR;
        break;
    }
}

} // namespace varnix
