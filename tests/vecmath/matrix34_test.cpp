// The distribution's pure maths: matrix conventions, the inverse rule, normalize's fallback and
// the smallest rotation between two directions.
#include "vecmath/matrix34.h"
#include "tests/support/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace varnix {
namespace {

using varnix::test::expectNear;

constexpr double pi = std::numbers::pi;

void expectNear(const Matrix34& actual, const Matrix34& expected, double tolerance = 1e-12) {
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

TEST(Matrix34, RotationsFollowTheHostsAxes) {
    // Heading turns +X towards −Z, pitch turns +Y towards +Z, bank turns +X towards +Y.
    expectNear(applyLinear(rotationY(pi / 2), {1, 0, 0}), {0, 0, -1}, 1e-12);
    expectNear(applyLinear(rotationX(pi / 2), {0, 1, 0}), {0, 0, 1}, 1e-12);
    expectNear(applyLinear(rotationZ(pi / 2), {1, 0, 0}), {0, 1, 0}, 1e-12);
    const double h = 0.3, p = -1.1, b = 2.4;
    expectNear(rotationHpb(h, p, b), rotationY(h) * rotationX(p) * rotationZ(b), 1e-12);
}

TEST(Matrix34, ProductAppliesTheRightFactorFirst) {
    const Matrix34 a = translation({1, 2, 3});
    const Matrix34 b = scaling({2, 2, 2});
    expectNear(applyPoint(a * b, {1, 1, 1}), {3, 4, 5}, 1e-12);
    expectNear(applyPoint(b * a, {1, 1, 1}), {4, 6, 8}, 1e-12);
}

TEST(Matrix34, InverseUndoesAGeneralAffineMatrix) {
    const Matrix34 m = translation({4, -2, 7}) * rotationHpb(0.4, 1.2, -0.7) *
                       scaling({2, 0.5, -3}) * rotationX(0.3);
    expectNear(inverse(m) * m, Matrix34::identity(), 1e-12);
    expectNear(m * inverse(m), Matrix34::identity(), 1e-12);
    expectNear(inverseLinear(m) * m * translation({-4, 2, -7}) * translation({4, -2, 7}),
               inverseLinear(m) * m, 1e-12);
}

TEST(Matrix34, SingularMatrixUsesTheLargeFactor) {
    // diag(0, 2, 3) + t: the adjugate is diag(6, 0, 0), scaled by 1e14 instead of 1/0.
    Matrix34 m = scaling({0, 2, 3});
    m.setColumn(3, {1, 1, 1});
    const Matrix34 inv = inverse(m);
    EXPECT_EQ(inv.m[0], 6e14);
    EXPECT_EQ(inv.m[5], 0.0);
    EXPECT_EQ(inv.m[10], 0.0);
    EXPECT_EQ(inv.m[3], -6e14);
    EXPECT_EQ(inv.m[7], 0.0);
    for (double v : inv.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Matrix34, NormalizeFallsBackToUpInBothPrecisions) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}},
        {{nan, 0, 0}, {0, 1, 0}},
        {{3, 0, 4}, {0.6, 0, 0.8}},
        {{1e300, 0, 1e300}, {std::sqrt(0.5), 0, std::sqrt(0.5)}},
        {{-1e-3, 0, 0}, {-1, 0, 0}},
        {{std::numeric_limits<double>::infinity(), 0, 0}, {0, 1, 0}},
        // A square that underflows to 0 counts as the zero vector.
        {{1e-200, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        expectNear(normalize(c.in), c.out, 1e-15);
        const Vec3f f = normalize(Vec3f{static_cast<float>(c.in.x), static_cast<float>(c.in.y),
                                        static_cast<float>(c.in.z)});
        if (std::abs(c.in.x) > 1e38) continue;
        expectNear(widen(f), c.out, 1e-7);
    }
    // Float arithmetic throughout: 1e-30 squared underflows in float but not in double.
    EXPECT_EQ(normalize(Vec3f{1e-30f, 0, 0}).y, 1.0f);
    EXPECT_EQ(normalize(Vec3{1e-30, 0, 0}).x, 1.0);
    EXPECT_EQ(normalize(Vec3f{3e38f, 0, 3e38f}).x, std::sqrt(0.5f));
}

TEST(Matrix34, RotationBetweenTakesTheFirstDirectionToTheSecond) {
    const Vec3 up{0, 1, 0};
    const Vec3 directions[] = {{0, 1, 0},
                               {0, -1, 0},
                               {1, 0, 0},
                               {0, 0, -1},
                               normalize(Vec3{1, 2, 3}),
                               normalize(Vec3{-1, -1e-9, 0})};
    for (const Vec3& a : {up, normalize(Vec3{1, 0, 1}), Vec3{0, 0, 1}}) {
        for (const Vec3& b : directions) {
            const Matrix34 r = rotationBetween(a, b);
            expectNear(applyLinear(r, a), b, 1e-12);
            // A proper rotation: orthonormal columns and determinant +1.
            const Vec3 x = r.column(0), y = r.column(1), z = r.column(2);
            EXPECT_NEAR(dot(cross(x, y), z), 1.0, 1e-12);
            EXPECT_NEAR(dot(x, y), 0.0, 1e-12);
            EXPECT_EQ(r.column(3).x, 0.0);
        }
    }
    // Equal directions give exactly the identity; opposite ones a half turn about an axis
    // perpendicular to them (about Y × Z = X for ±Y, whose cross product with Y is zero).
    expectNear(rotationBetween(up, up), Matrix34::identity(), 0.0);
    expectNear(rotationBetween(up, {0, -1, 0}), scaling({1, -1, -1}), 0.0);
    expectNear(rotationBetween({1, 0, 0}, {-1, 0, 0}), scaling({-1, -1, 1}), 0.0);
}

TEST(SinCos, AgreesWithTheLibraryToTheLastBits) {
    std::vector<double> angles = {0.0, -0.0, 1e-300,     -1e-8,   pi / 4,  pi / 2,
                                  pi,  -pi,  3 * pi / 2, 99999.9, -99999.9};
    for (int k = -40000; k <= 40000; k += 7)
        for (double offset : {-1e-12, 0.0, 1e-12, 0.3})
            angles.push_back(k * (pi / 2) + offset);
    for (int i = 0; i < 20000; ++i)
        angles.push_back(-1e5 + 10.0 * i + 0.123456789 * i);
    for (double x : angles) {
        double s = 0, c = 0;
        sinCos(x, s, c);
        ASSERT_NEAR(s, std::sin(x), 4e-16) << x;
        ASSERT_NEAR(c, std::cos(x), 4e-16) << x;
    }
    // Beyond the fast range, and non-finite angles: the library's own answers.
    for (double x : {1e5, 1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
        double s = 0, c = 0;
        sinCos(x, s, c);
        EXPECT_TRUE((std::isnan(s) && std::isnan(std::sin(x))) || s == std::sin(x)) << x;
        EXPECT_TRUE((std::isnan(c) && std::isnan(std::cos(x))) || c == std::cos(x)) << x;
    }
}

TEST(Matrix34, AimFrameKeepsYClosestToUp) {
    const Matrix34 f = aimFrame(normalize(Vec3{1, 1, 0}));
    expectNear(f.column(2), normalize(Vec3{1, 1, 0}), 1e-12);
    expectNear(f.column(0), {0, 0, -1}, 1e-12);
    expectNear(f.column(1), normalize(Vec3{-1, 1, 0}), 1e-12);
    // Straight up or down: X stays on (1, 0, 0) and the frame remains a rotation.
    for (const Vec3 z : {Vec3{0, 1, 0}, Vec3{0, -1, 0}}) {
        const Matrix34 g = aimFrame(z);
        expectNear(g.column(0), {1, 0, 0}, 1e-12);
        expectNear(g.column(2), z, 1e-12);
        EXPECT_NEAR(dot(cross(g.column(0), g.column(1)), g.column(2)), 1.0, 1e-15);
    }
}

} // namespace
} // namespace varnix
