#include "spatial/render_instance.h"

#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace varnix {
namespace {

using test::BoxObject;
using test::makeBox;
using test::scaleTranslate;
using test::TestHit;

RayQuery rayAlongZ(double x, double y, double z, double far, double spotSlope = 0.1) {
    const double o[3] = {x, y, z}, d[3] = {0, 0, 1};
    RayQuery ray = makeRay(o, d, far);
    ray.spotBase = 0.5;
    ray.spotSlope = spotSlope;
    return ray;
}

TEST(EnterInstanceTest, FarDistanceAndSpotSlopeFollowTheScale) {
    struct Case {
        const char* name;
        double scale; // toWorld scale; toLocal scales by its inverse
        double far, expectedFar, expectedSlope;
    };
    const Case cases[] = {
        // toLocal scales by 2: 10 world units are 20 inside, and the slope halves so that spot
        // sizes stay the same in world units.
        {"local twice as large", 0.5, 10.0, 20.0, 0.05},
        {"local half as large", 2.0, 10.0, 5.0, 0.2},
        {"identity", 1.0, 10.0, 10.0, 0.1},
        // An unbounded ray stays unbounded inside; its slope is rescaled all the same, since a
        // spot must not change size with whether the ray was bounded.
        {"unbounded, scaled", 0.5, unboundedDistance, unboundedDistance, 0.05},
        {"zero far distance", 0.5, 0.0, 0.0, 0.05},
    };
    for (const Case& c : cases) {
        RayQuery ray = rayAlongZ(1, 2, -3, c.far);
        enterInstance(ray, 77, scaleTranslate(c.scale, 4, 5, 6, 0.25));
        EXPECT_NEAR(ray.farDistance, c.expectedFar, 1e-9 * c.expectedFar) << c.name;
        EXPECT_NEAR(ray.spotSlope, c.expectedSlope, 1e-9) << c.name;
        EXPECT_EQ(ray.spotBase, 0.5) << c.name;
        const double inv = 1.0 / c.scale;
        EXPECT_NEAR(ray.origin[0], (1 - 4) * inv, 1e-6) << c.name;
        EXPECT_NEAR(ray.origin[2], (-3 - 6) * inv, 1e-6) << c.name;
        EXPECT_EQ(ray.direction[2], 1.0) << c.name;
    }
}

TEST(EnterInstanceTest, PushesTheIdAndTakesTheTransform) {
    RayQuery ray = rayAlongZ(0, 0, 0, 10);
    // A quarter turn about y with a scale of 3: world +z becomes local -x, lengths triple.
    InstanceNode node{};
    const float toLocal[12] = {0, 0, -3, 0, 0, 3, 0, 0, 3, 0, 0, 0};
    std::copy(toLocal, toLocal + 12, node.toLocal);
    node.random = 0.625;
    enterInstance(ray, PathId{0xfedcba9876543210ull & ~PathId{0}}, node);

    ASSERT_EQ(ray.currentPath.ids.size(), 1);
    EXPECT_EQ(ray.currentPath.ids[0], PathId{0xfedcba9876543210ull & ~PathId{0}});
    EXPECT_TRUE(ray.hasTransform);
    EXPECT_EQ(ray.instanceTransform.random, 0.625);
    EXPECT_EQ(ray.direction[0], -1.0);
    EXPECT_EQ(ray.direction[1], 0.0);
    EXPECT_EQ(ray.inverseDirection[0], -1.0);
    EXPECT_EQ(ray.inverseDirection[1], 0.0);
    EXPECT_NEAR(ray.farDistance, 30.0, 1e-12);
    EXPECT_TRUE(ray.sourcePath.ids.empty()) << "the source path is not touched";
}

TEST(EnterInstanceTest, DegenerateDirectionBecomesUp) {
    RayQuery ray = rayAlongZ(0, 0, 0, 10);
    InstanceNode flat = scaleTranslate(1, 0, 0, 0);
    flat.toLocal[10] = 0; // squashes z
    enterInstance(ray, 1, flat);
    EXPECT_EQ(ray.direction[0], 0.0);
    EXPECT_EQ(ray.direction[1], 1.0);
    EXPECT_EQ(ray.direction[2], 0.0);
    EXPECT_EQ(ray.spotSlope, 0.1) << "no division by a zero stretch";
}

TEST(RenderInstanceTest, WorldBoxCoversTheMappedGroupBox) {
    BoxObject group(makeBox(-1, -1, -1, 1, 1, 1));
    RenderInstance instance(3, &group, scaleTranslate(2, 10, 0, 0));
    EXPECT_EQ(instance.box.min[0], 8.0f);
    EXPECT_EQ(instance.box.max[0], 12.0f);
    EXPECT_EQ(instance.box.min[2], -2.0f);

    BoxObject empty{Box{}};
    RenderInstance none(4, &empty, scaleTranslate(2, 10, 0, 0));
    EXPECT_TRUE(none.box.empty());
}

// An eighth of a turn about z with a scale of 2, then a move to (10, 0, 0).
InstanceNode turnedEighth() {
    InstanceNode n = scaleTranslate(2, 10, 0, 0);
    const float c = static_cast<float>(2.0 * std::cos(std::numbers::pi / 4));
    n.toWorld[0] = c, n.toWorld[1] = -c, n.toWorld[4] = c, n.toWorld[5] = c;
    return n;
}

TEST(RenderInstanceTest, WorldBoxHoldsTheMappedCorners) {
    const Box cube = makeBox(-1, -0.5f, -0.25f, 1, 0.5f, 0.25f);
    const InstanceNode node = turnedEighth();
    const Box box = instanceWorldBox(cube, nullptr, node.toWorld);
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (int k = 0; k < 8; ++k) {
        const double p[3] = {(k & 1) ? cube.max[0] : cube.min[0],
                             (k & 2) ? cube.max[1] : cube.min[1],
                             (k & 4) ? cube.max[2] : cube.min[2]};
        double q[3];
        applyPoint(node.toWorld, p, q);
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], q[a]), hi[a] = std::max(hi[a], q[a]);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_LE(box.min[a], lo[a]) << a;
        EXPECT_GE(box.max[a], hi[a]) << a;
        EXPECT_NEAR(box.min[a], lo[a], 1e-5) << a;
        EXPECT_NEAR(box.max[a], hi[a], 1e-5) << a;
    }
}

TEST(RenderInstanceTest, WorldBoxOfARoundGroupIsCutToItsSphere) {
    BoxObject ball(makeBox(-1, -1, -1, 1, 1, 1));
    ball.ball.include(makeBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)); // radius sqrt(0.75)
    RenderInstance instance(3, &ball, turnedEighth());
    // The corners reach 2 sqrt(2) from the centre along x and y, the sphere 2 sqrt(0.75); along z
    // the box's 2 is the nearer.
    const double r = 2.0 * std::sqrt(0.75);
    EXPECT_NEAR(instance.box.min[0], 10.0 - r, 1e-6);
    EXPECT_LE(instance.box.min[0], 10.0 - r);
    EXPECT_NEAR(instance.box.max[1], r, 1e-6);
    EXPECT_GE(instance.box.max[1], r);
    EXPECT_NEAR(instance.box.max[2], r, 1e-6);

    BoxObject cube(makeBox(-1, -1, -1, 1, 1, 1));
    RenderInstance square(4, &cube, turnedEighth()); // no sphere: the corners' bounds
    EXPECT_NEAR(square.box.max[1], 2.0 * std::sqrt(2.0), 1e-6);
    EXPECT_EQ(square.box.max[2], 2.0f);
}

TEST(RenderInstanceTest, WorldBoxOfANaNTransformIsEmpty) {
    InstanceNode node = scaleTranslate(2, 10, 0, 0);
    node.toWorld[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(instanceWorldBox(makeBox(-1, -1, -1, 1, 1, 1), nullptr, node.toWorld).empty());
}

TEST(RenderInstanceTest, HitsComeBackInWorldSpace) {
    BoxObject group(makeBox(-1, -1, -1, 1, 1, 1), 5);
    RenderInstance instance(3, &group, scaleTranslate(2, 0, 0, 10, 0.75));
    const RayQuery ray = rayAlongZ(0, 0, 0, 100);

    TestHit hit;
    ASSERT_TRUE(instance.nearestHit(ray, hit));
    EXPECT_NEAR(hit.distance, 8.0, 1e-9); // the box spans z 8 to 12 in the world
    EXPECT_EQ(hit.exits, std::vector<double>{0.75});
    EXPECT_EQ(group.lastRay.currentPath.ids.size(), 1);
    EXPECT_NEAR(group.lastRay.farDistance, 50.0, 1e-9);

    EXPECT_TRUE(instance.anyHit(ray));
    EXPECT_FALSE(instance.anyHit(rayAlongZ(0, 0, 0, 7.9)));

    HitList list;
    list.append(std::make_unique<TestHit>()); // a hit from before must not be moved again
    instance.collectHits(list, ray);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(static_cast<TestHit&>(list[0]).exits.empty());
    EXPECT_EQ(static_cast<TestHit&>(list[1]).exits, std::vector<double>{0.75});
    EXPECT_NEAR(list[1].distance, 8.0, 1e-9);
}

TEST(RenderInstanceTest, NestingBeyondTheStackCapacityFailsLoudly) {
    BoxObject leaf(makeBox(-1, -1, -1, 1, 1, 1));
    std::vector<std::unique_ptr<RenderInstance>> levels;
    const Intersectable* inner = &leaf;
    for (int i = 0; i < hardStackCapacity + 1; ++i) {
        levels.push_back(std::make_unique<RenderInstance>(i, inner, scaleTranslate(1, 0, 0, 0)));
        inner = levels.back().get();
    }
    const RayQuery ray = rayAlongZ(0, 0, -5, unboundedDistance);
    // 64 levels fit.
    EXPECT_TRUE(levels[hardStackCapacity - 1]->anyHit(ray));
    EXPECT_EQ(leaf.lastRay.currentPath.ids.size(), hardStackCapacity);
    EXPECT_EQ(leaf.lastRay.currentPath.ids[0], PathId{hardStackCapacity - 1}) << "outermost first";
    // The 65th does not.
    try {
        levels.back()->anyHit(ray);
        FAIL() << "65 nested levels must fail";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "HardStack Full!");
    }
}

} // namespace
} // namespace varnix
