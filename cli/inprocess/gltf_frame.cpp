#include "cli/inprocess/gltf_frame.h"

#include <cmath>

namespace cli {

namespace {

using refhost::Vec3;

// The unit quaternion (x, y, z, w) of the rotation whose columns are x, y, z (right-handed,
// orthonormal): the largest of the four candidates' diagonals is taken, so no division is small.
std::array<double, 4> quaternion(Vec3 x, Vec3 y, Vec3 z) {
    const double m00 = x.x, m11 = y.y, m22 = z.z;
    std::array<double, 4> q;
    const double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(1.0 + trace);
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        q = {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        q = {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
    }
    // One sign for the same rotation: w >= 0.
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double sign = q[3] < 0.0 ? -1.0 : 1.0;
    for (double& c : q)
        c *= sign / n;
    return q;
}

} // namespace

Vec3 toGltf(Vec3 p) {
    return {p.x, p.y, -p.z + 0.0};
}

std::array<float, 12> mirroredMatrix(const float m[12]) {
    // Entry (r, c) changes sign when exactly one of row r and column c (of the 3x3 part) is Z.
    std::array<float, 12> out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const bool flips = (r == 2) != (c == 2);
            // Adding +0 turns a mirrored -0 into 0, so that rows read the same as the host's.
            out[static_cast<std::size_t>(4 * r + c)] =
                (flips ? -m[4 * r + c] : m[4 * r + c]) + 0.0f;
        }
    return out;
}

std::optional<GltfTrs> decomposeInstance(const float m[12]) {
    // Column j of S·A·S is S·(column j of A), negated for j = 2.
    const auto column = [&](int j) {
        const Vec3 c = toGltf({m[j], m[4 + j], m[8 + j]});
        return j == 2 ? -c : c;
    };
    Vec3 axes[3] = {column(0), column(1), column(2)};
    GltfTrs trs;
    const Vec3 t = toGltf({m[3], m[7], m[11]});
    trs.translation = {t.x, t.y, t.z};
    for (int j = 0; j < 3; ++j) {
        const double s = length(axes[j]);
        if (!(s > 0.0) || !std::isfinite(s)) return std::nullopt;
        trs.scale[static_cast<std::size_t>(j)] = s;
        axes[j] = axes[j] * (1.0 / s);
    }
    if (std::abs(dot(axes[0], axes[1])) > kRightAngleTolerance ||
        std::abs(dot(axes[0], axes[2])) > kRightAngleTolerance ||
        std::abs(dot(axes[1], axes[2])) > kRightAngleTolerance)
        return std::nullopt;
    if (dot(cross(axes[0], axes[1]), axes[2]) < 0.0) {
        axes[2] = -axes[2];
        trs.scale[2] = -trs.scale[2];
    }
    trs.rotation = quaternion(axes[0], axes[1], axes[2]);
    return trs;
}

std::array<double, 4> viewRotation(const refhost::Matrix34& world) {
    const Vec3 forward = toGltf(world.column(2));
    const Vec3 upHint = toGltf(world.column(1));
    const double f = length(forward);
    if (!(f > 0.0)) return {0.0, 0.0, 0.0, 1.0};
    const Vec3 z = forward * (-1.0 / f);
    Vec3 x = cross(upHint, z);
    if (!(length(x) > 0.0)) x = cross(std::abs(z.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, z);
    x = x * (1.0 / length(x));
    const Vec3 y = cross(z, x);
    return quaternion(x, y, z);
}

} // namespace cli
