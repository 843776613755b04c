// From the host's frame (left-handed, Y up, metres) to glTF's (right-handed, Y up, metres): the
// Z axis is mirrored, p' = (x, y, -z). A linear map A becomes S·A·S with S = diag(1, 1, -1), so
// rotations stay rotations; a polygon's corners are listed in the opposite order, since the
// mirror turns the host's front side (normal (P2 - P1) x (P0 - P1)) into glTF's back side.
#pragma once

#include <array>
#include <optional>

#include "refhost/motion/vec3.h"
#include "refhost/scene/matrix34.h"

namespace cli {

refhost::Vec3 toGltf(refhost::Vec3 p);

// A transform as glTF's node and instance attributes take it: translation, then a unit
// quaternion (x, y, z, w), then scale, applied to column vectors as T·R·S.
struct GltfTrs {
    std::array<double, 3> translation{};
    std::array<double, 4> rotation{0.0, 0.0, 0.0, 1.0};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
};

// A 3x4 matrix (row-major, column vectors) of the host's frame in glTF's: S·M·S, the
// translation mirrored.
std::array<float, 12> mirroredMatrix(const float m[12]);

// An instance's toWorld (row-major 3x4, column vectors, host frame) in glTF's frame as T·R·S,
// or nothing when the matrix is no rotation and scale: sheared (axes not at right angles, within
// `kRightAngleTolerance`) or flattened (an axis of length zero). A mirroring matrix gives a
// negative Z scale.
std::optional<GltfTrs> decomposeInstance(const float toWorld[12]);
// The glTF rotation of a camera or light whose host world matrix is `world`: the host's items
// look along their +Z axis with +Y up, glTF's along -Z with +Y up. Scale and shear are dropped.
std::array<double, 4> viewRotation(const refhost::Matrix34& world);

// Largest |dot| of two unit axes still taken as perpendicular: floats hold about 7 digits.
inline constexpr double kRightAngleTolerance = 1e-5;

} // namespace cli
