// Stateless draws of the shading: every sample position and budget split is a pure function of
// item IDs and positions, so a pixel's value depends on nothing but its own rays (any thread
// count, any run, gives the same image) and host surfaces and instances sample alike.
#pragma once

#include <cstdint>

#include "refhost/motion/vec3.h"

namespace refhost::shading {

// Hash of a light's item ID n, in [0, 1):
// frac((sin(n) + 1) * ((n mod 69761) + 0.42)^2 * 1.618033988749895).
double lightItemHash(std::uint32_t itemId);

// Hash of a position, in [0, 1) in steps of 1/256: the coordinates as single-precision floats,
// their twelve little-endian bytes mixed by fixed multipliers (see the definition).
double positionHash(Vec3 position);

// Sample point i of n (0 <= i < n) rotated by r in [0, 1): a stratified u and a radical-inverse
// v, both shifted by bits of r and wrapped into [0, 1).
struct SamplePoint {
    double u = 0.0, v = 0.0;
};
SamplePoint rotatedSamplePoint(std::uint32_t i, std::uint32_t n, double r);

// The draw of step i of a budget split seeded by r0: r0 for i = 0, else
// frac((i * phi + r0) * (i + phi)) with phi the golden ratio. In [0, 1).
double budgetDraw(int i, double r0);

} // namespace refhost::shading
