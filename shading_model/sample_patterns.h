// The stateless draws of shading: hashes of a light and of a shaded position, and the rotated
// sample points with which area lights and blurred rays spread their samples. Every value is a
// pure function of its inputs, so an image is the same on every thread, run and machine.
#pragma once

#include "vecmath/vec3.h"

#include <cstdint>

namespace varnix {

// frac(x) = x - floor(x), in [0, 1) for finite x.
double fraction(double x);

// The hash of a light's item number n: frac((sin n + 1) ((n mod 69761) + 0.42)^2 φ), in [0, 1).
double lightItemHash(std::uint32_t lightItemNumber);

// The hash of a world position: the three coordinates as single-precision floats, their twelve
// little-endian bytes combined by weighted exclusive or, divided by 256. In [0, 1), 256 values.
double positionHash(Vec3 position);

// The rotated sample point i of n for a rotation r in [0, 1): a stratified point of the unit
// square (u along the strata, v the radical inverse of i) shifted by the two halves of r's bits.
// Both coordinates in [0, 1).
struct SamplePoint {
    double u = 0.0, v = 0.0;
};
SamplePoint rotatedSamplePoint(std::uint32_t i, std::uint32_t n, double rotation);

} // namespace varnix
