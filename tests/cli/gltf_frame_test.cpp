// The host's left-handed frame into glTF's right-handed one: an instance's decomposition into
// translation, rotation and scale, put together again in glTF's frame, moves every point to the
// mirror image of where the host matrix moves it; sheared and flattened matrices are refused;
// cameras and lights look the mirrored way.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "cli/inprocess/gltf_frame.h"
#include "refhost/scene/matrix34.h"

namespace cli {
namespace {

using refhost::Matrix34;
using refhost::Vec3;

// q (x, y, z, w) applied to v.
Vec3 rotate(const std::array<double, 4>& q, Vec3 v) {
    const Vec3 u{q[0], q[1], q[2]};
    const auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const Vec3 t = cross(u, v) * 2.0;
    return v + t * q[3] + cross(u, t);
}

std::array<float, 12> rowMajor(const Matrix34& m) {
    std::array<float, 12> out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[static_cast<std::size_t>(4 * r + c)] = static_cast<float>(m.m[4 * r + c]);
    return out;
}

struct TrsCase {
    const char* what;
    Matrix34 matrix;
};

class InstanceDecomposition : public ::testing::TestWithParam<TrsCase> {};

TEST_P(InstanceDecomposition, PutTogetherAgainItMovesPointsToTheMirrorImage) {
    const std::array<float, 12> m = rowMajor(GetParam().matrix);
    const std::optional<GltfTrs> trs = decomposeInstance(m.data());
    ASSERT_TRUE(trs);
    const auto& q = trs->rotation;
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
    for (const Vec3 p : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{0.3, -2, 5}}) {
        const Vec3 host{m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                        m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                        m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
        // glTF's instance takes the mirrored point and gives the mirrored result.
        const Vec3 g = toGltf(p);
        const Vec3 scaled{g.x * trs->scale[0], g.y * trs->scale[1], g.z * trs->scale[2]};
        const Vec3 moved =
            rotate(q, scaled) + Vec3{trs->translation[0], trs->translation[1], trs->translation[2]};
        const Vec3 expected = toGltf(host);
        EXPECT_NEAR(moved.x, expected.x, 1e-5);
        EXPECT_NEAR(moved.y, expected.y, 1e-5);
        EXPECT_NEAR(moved.z, expected.z, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, InstanceDecomposition,
    ::testing::Values(
        TrsCase{"identity", Matrix34{}},
        TrsCase{"turned and moved",
                varnix::translation({1, 2, 3}) * varnix::rotationHpb(0.7, -0.3, 1.9)},
        TrsCase{"half turn (trace -1)", varnix::rotationHpb(3.141592653589793, 0, 0)},
        TrsCase{"scaled unevenly after turning",
                varnix::rotationHpb(0.2, 0.4, 0.6) * varnix::scaling({0.5, 2, 3})},
        TrsCase{"mirrored (negative scale)",
                varnix::rotationHpb(1, 0, 0) * varnix::scaling({1, -1, 1})}),
    [](const auto& test) {
        std::string name = test.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(InstanceDecomposition, ShearedAndFlattenedMatricesHaveNoTranslationRotationScale) {
    const Matrix34 shear = varnix::scaling({1, 3, 1}) * varnix::rotationHpb(0, 0, 0.5);
    EXPECT_FALSE(decomposeInstance(rowMajor(shear).data()));
    const Matrix34 flat = varnix::scaling({1, 0, 1});
    EXPECT_FALSE(decomposeInstance(rowMajor(flat).data()));
}

TEST(ViewRotation, AHostItemLookingAlongItsZLooksAlongMinusZOfTheMirroredFrame) {
    // Unturned, the host camera looks along +Z; mirrored that is -Z, glTF's own view direction.
    const auto q0 = viewRotation(Matrix34{});
    EXPECT_NEAR(q0[3], 1.0, 1e-12);
    // Turned by heading 90 degrees it looks along host +X, which the mirror keeps.
    const auto q = viewRotation(varnix::rotationHpb(1.5707963267948966, 0, 0));
    const Vec3 view = rotate(q, {0, 0, -1}), up = rotate(q, {0, 1, 0});
    EXPECT_NEAR(view.x, 1.0, 1e-12);
    EXPECT_NEAR(up.y, 1.0, 1e-12);
}

} // namespace
} // namespace cli
