// One instance of a representative: where its geometry goes and its random value.
#pragma once

namespace varnix {

// A plain record of 26 32-bit words. Matrices are 3x4, row-major, column-vector convention
// (p' = M·(p, 1)): element [r * 4 + c] is row r, column c; columns 0 to 2 are the X, Y and Z axes
// (scale included), column 3 the translation. Both are computed in double precision and stored as
// float.
struct InstanceNode {
    // Maps the representative's geometry, taken in world space as the scene places it, to the
    // instance.
    float toWorld[12];
    // The inverse of `toWorld`.
    float toLocal[12];
    // The instance's random value in [0, 1), from which all its draws derive.
    double random;
};

static_assert(sizeof(InstanceNode) == 26 * 4, "an instance's data is 26 32-bit words");

// The identity transform with random value 0: what a ray carries before it enters any instance.
inline constexpr InstanceNode identityInstanceNode{
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 0.0};

} // namespace varnix
