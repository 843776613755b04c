// The per-instance transform without a host: aiming modes, random angles with spinning and
// stepping, scale, and the node's inverse.
#include "distribution/instance_transform.h"

#include "distribution/emitters.h"
#include "distribution/random.h"
#include "settings/representative_settings.h"
#include "tests/support/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnix {
namespace {

using varnix::test::expectNear;

constexpr double pi = std::numbers::pi;

double determinant(const Matrix34& m) {
    return dot(cross(m.column(0), m.column(1)), m.column(2));
}

PreparedRepresentative aimingAt(int rotationType, Vec3 target) {
    PreparedRepresentative rep;
    rep.rotationType = rotationType;
    rep.hasTarget = true;
    rep.targetPosition = target;
    return rep;
}

struct AimCase {
    const char* name;
    int rotationType;
    Matrix34 base;
    Vec3 target;
    Vec3 worldZ; // expected direction of the result's Z axis
    Vec3 worldY; // expected direction of its Y axis
};

TEST(InstanceTransform, AimingModesTurnTheZAxis) {
    const double s = std::sin(0.3), c = std::cos(0.3);
    const Matrix34 turned = translation({1, 0, 0}) * rotationY(pi / 2) * scaling({2, 1, 0.5});
    const AimCase cases[] = {
        // The Z axis points at the target whatever B's rotation and scale; Y stays near up.
        {"point at", RotationType::PointAt, turned, {1, 0, -5}, {0, 0, -1}, {0, 1, 0}},
        {"point at, above",
         RotationType::PointAt,
         Matrix34::identity(),
         {0, 3, 4},
         {0, 0.6, 0.8},
         {0, 0.8, -0.6}},
        // The target at the instance position: the zero direction becomes world up.
        {"point at, same place",
         RotationType::PointAt,
         translation({2, 2, 2}),
         {2, 2, 2},
         {0, 1, 0},
         {0, 0, -1}},
        // Heading only: the target's height is ignored.
        {"heading",
         RotationType::PointAtHeading,
         Matrix34::identity(),
         {3, 10, 4},
         {0.6, 0, 0.8},
         {0, 1, 0}},
        // A plane tilted by pitch 0.3 descends along its own +Z.
        {"downhill", RotationType::PointDownhill, rotationX(0.3), {}, {0, -s, c}, {0, c, s}},
        // Level: atan2(−0, −0) = −π turns Z to −X of B.
        {"downhill, level",
         RotationType::PointDownhill,
         Matrix34::identity(),
         {},
         {-1, 0, 0},
         {0, 1, 0}},
        {"random aims nowhere",
         RotationType::Random,
         rotationX(0.3),
         {5, 5, 5},
         {0, -s, c},
         {0, c, s}},
        {"particle direction aims nowhere here",
         RotationType::ParticleDirection,
         Matrix34::identity(),
         {5, 5, 5},
         {0, 0, 1},
         {0, 1, 0}},
    };
    for (const AimCase& k : cases) {
        SCOPED_TRACE(k.name);
        Matrix34 b = k.base;
        instanceTransform(aimingAt(k.rotationType, k.target), b, 0.5, 0, {}, 0);
        expectNear(normalize(b.column(2)), k.worldZ, 1e-9);
        expectNear(normalize(b.column(1)), k.worldY, 1e-9);
        expectNear(b.column(3), k.base.column(3), 0.0);
        EXPECT_GT(determinant(b), 0.0); // never flattened or mirrored by aiming
    }
}

TEST(InstanceTransform, PointAtWithoutATargetLeavesTheBase) {
    PreparedRepresentative rep;
    rep.rotationType = RotationType::PointAt; // hasTarget false: no item to aim at
    Matrix34 b = rotationX(0.3);
    instanceTransform(rep, b, 0.25, 7, {}, 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(b.m[i], rotationX(0.3).m[i], 1e-15);
}

TEST(InstanceTransform, AnglesUseDrawsTwoOneZeroForHeadingPitchBank) {
    PreparedRepresentative rep;
    rep.rotationMin = {-1, 0, 0.5};
    rep.rotationMax = {1, 2, 3.5};
    const double r = 0.3;
    const std::uint32_t key = 32;
    const Vec3 a = instanceAngles(rep, r, key, 10);
    // Draws 34, 33 and 32 of 0.3 are 0.14585680899949693, 0.81954557400672456 and
    // 0.72930231651389477: each angle is min + (max - min) * draw.
    EXPECT_DOUBLE_EQ(a.x, -0.70828638200100613);
    EXPECT_DOUBLE_EQ(a.y, 1.6390911480134491);
    EXPECT_DOUBLE_EQ(a.z, 2.6879069495416843);
    // Seed base 0: the bank draw is r itself.
    EXPECT_DOUBLE_EQ(instanceAngles(rep, r, 0, 0).z, 0.5 + 3 * r);
}

TEST(InstanceTransform, EqualBoundsGiveEveryInstanceTheSameAngles) {
    PreparedRepresentative rep;
    rep.rotationMin = rep.rotationMax = {0.1, 0.2, 0.3};
    for (double r : {0.0, 0.2, 0.7, 0.999})
        expectNear(instanceAngles(rep, r, 48, 3), {0.1, 0.2, 0.3}, 1e-15);
}

TEST(InstanceTransform, SpinningAtFrameZeroStillTurnsByTheRandomPhase) {
    PreparedRepresentative rep;
    rep.orientation = Orientation::Spinning;
    rep.rotationMax = {0.1, 0, 0};
    const double r = 0.42;
    const std::uint32_t key = 16;
    const double drawn = 0.1 * deriveRandom(r, key + drawHeading);
    const double phase = 100 * deriveRandom(r, key + drawSpinPhase);
    EXPECT_DOUBLE_EQ(instanceAngles(rep, r, key, 0).x, drawn * phase);
    EXPECT_NE(instanceAngles(rep, r, key, 0).x, 0.0);
    EXPECT_DOUBLE_EQ(instanceAngles(rep, r, key, 12).x, drawn * (12 + phase));
}

TEST(InstanceTransform, StepsSnapAnglesAndAStepBeyondTheRangeSnapsToTheMinimum) {
    PreparedRepresentative rep;
    rep.rotationMin = {-0.5, 0, 1};
    rep.rotationMax = {0.5, 0, 2};
    rep.rotationStep = {0.25, 0, 3}; // bank step larger than its range
    for (double r : {0.05, 0.3, 0.61, 0.97}) {
        const Vec3 a = instanceAngles(rep, r, 16, 0);
        const double k = (a.x + 0.5) / 0.25;
        EXPECT_NEAR(k, std::round(k), 1e-12);
        EXPECT_EQ(a.z, 1.0);
    }
    // Spinning comes before stepping, so spinning instances jump in whole steps.
    rep.orientation = Orientation::Spinning;
    rep.rotationMin = {0, 0, 0};
    rep.rotationStep = {0.25, 0, 0};
    const double x = instanceAngles(rep, 0.61, 16, 7).x;
    EXPECT_NEAR(x / 0.25, std::round(x / 0.25), 1e-12);
}

TEST(InstanceTransform, ScaleTypesDrawOneOrThreeFactors) {
    PreparedRepresentative rep;
    rep.scaleMin = {1, 2, 3};
    rep.scaleMax = {2, 4, 6};
    const double r = 0.77;
    const std::uint32_t key = 160;
    const double hx = deriveRandom(r, key + 3);
    rep.scaleType = ScaleType::RandomSize; // x only, on all axes
    expectNear(instanceScale(rep, r, key, {}), {1 + hx, 1 + hx, 1 + hx}, 1e-15);
    rep.scaleType = ScaleType::RandomScale;
    expectNear(instanceScale(rep, r, key, {}),
               {1 + hx, 2 + 2 * deriveRandom(r, key + 4), 3 + 3 * deriveRandom(r, key + 5)}, 1e-15);
}

TEST(InstanceTransform, ZeroScaleKeepsTheNodeWithTheLargeInverseFactor) {
    PreparedRepresentative rep;
    rep.scaleMin = rep.scaleMax = {0, 0, 0};
    Matrix34 b = translation({1, 2, 3});
    instanceTransform(rep, b, 0.5, 0, {}, 0);
    InstanceNode node;
    ASSERT_TRUE(makeInstanceNode(b, 0.5, node));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(node.toWorld[i], i == 3 ? 1.0f : i == 7 ? 2.0f : i == 11 ? 3.0f : 0.0f);
    // The adjugate of the zero matrix is zero, so only the translation part is left, also zero.
    for (float v : node.toLocal)
        EXPECT_EQ(v, 0.0f);

    // Scale only X to zero: the inverse's X row is the adjugate times 1e14.
    rep.scaleType = ScaleType::RandomScale;
    rep.scaleMin = rep.scaleMax = {0, 2, 4};
    b = Matrix34::identity();
    instanceTransform(rep, b, 0.5, 0, {}, 0);
    ASSERT_TRUE(makeInstanceNode(b, 0.5, node));
    EXPECT_EQ(node.toLocal[0], 8e14f);
    EXPECT_EQ(node.random, 0.5);
}

TEST(InstanceTransform, NodesOutsideTheFloatRangeAreRefused) {
    InstanceNode node;
    EXPECT_FALSE(makeInstanceNode(translation({1e39, 0, 0}), 0.1, node));
    EXPECT_FALSE(makeInstanceNode(scaling({std::nan(""), 1, 1}), 0.1, node));
    EXPECT_TRUE(makeInstanceNode(translation({1e37, 0, 0}), 0.1, node));
}

} // namespace
} // namespace varnix
