// The shared light models against values worked by hand: falloff, the spot cone, and the samples
// of area and linear lights.
#include "shading_model/light_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnix {
namespace {

TEST(LightModel, FalloffByKind) {
    struct Case {
        Falloff kind;
        double range, d, expected;
    };
    const Case cases[] = {
        {Falloff::Off, 2.0, 8.0, 1.0},
        {Falloff::Linear, 4.0, 1.0, 0.75},
        {Falloff::Linear, 4.0, 6.0, 0.0}, // beyond the range: nothing, never negative
        {Falloff::InverseDistance, 2.0, 8.0, 0.25},
        {Falloff::InverseDistanceSquared, 2.0, 8.0, 0.0625},
        {static_cast<Falloff>(7), 2.0, 8.0, 1.0}, // an unknown kind falls off as none
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(falloffFactor(c.kind, c.range, c.d), c.expected)
            << static_cast<int>(c.kind) << " at " << c.d;
}

TEST(LightModel, SpotConeWithItsSoftEdge) {
    const double degree = std::numbers::pi / 180.0;
    const Vec3 down{0, -1, 0}, light{0, 10, 0};
    // 30° off the axis under a 40° cone: 10° inside; an edge of 20° gives half the light.
    const Vec3 at30{10 * std::tan(30 * degree), 0, 0};
    EXPECT_NEAR(spotConeWeight(down, light, at30, 40 * degree, 20 * degree), 0.5, 1e-12);
    EXPECT_EQ(spotConeWeight(down, light, at30, 40 * degree, 5 * degree), 1.0);
    EXPECT_EQ(spotConeWeight(down, light, at30, 40 * degree, 0.0), 1.0);        // a hard edge
    EXPECT_EQ(spotConeWeight(down, light, at30, 25 * degree, 5 * degree), 0.0); // outside
    EXPECT_EQ(spotConeWeight(down, light, {0, 0, 0}, 0.0, 0.0), 0.0);           // no cone: no light
}

TEST(LightModel, AreaAndLinearSamples) {
    const LightExtent area{true, {0, 5, 0}, {2, 0, 0}, {0, 0, 2}, {0, -1, 0}};
    LightExtent linear = area;
    linear.area = false;
    EXPECT_EQ(lightSampleCount(area, 3, 64), 9);   // quality²
    EXPECT_EQ(lightSampleCount(linear, 3, 64), 6); // 2 quality
    EXPECT_EQ(lightSampleCount(area, 3, 4), 4);    // within the budget
    EXPECT_EQ(lightSampleCount(area, 3, 0), 1);    // but at least one

    // The only sample of an area light, unrotated: (u, v) = (0.5, 0), so half the right axis
    // to the left of the centre.
    const Vec3 a = lightSamplePoint(area, 0, 1, 0.0);
    EXPECT_EQ(a, (Vec3{-1, 5, 0}));
    // Sample 0 of 2 along a linear light at rotation 0.5: t = 0.5 / 2, a quarter of the forward
    // axis behind the centre.
    const Vec3 l = lightSamplePoint(linear, 0, 2, 0.5);
    EXPECT_EQ(l, (Vec3{0, 5.25, 0}));

    // Seen at 60° from the axis with falloff 0.5: 2 · 0.5 · cos 60° for an area light,
    // 2 · 0.5 · sin 60° for a linear one.
    const Vec3 axis{0, -1, 0};
    const Vec3 toSample{std::sqrt(0.75), -0.5, 0};
    EXPECT_NEAR(lightSampleWeight(area, axis, toSample, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(lightSampleWeight(linear, axis, toSample, 0.5), std::sqrt(0.75), 1e-12);
}

} // namespace
} // namespace varnix
