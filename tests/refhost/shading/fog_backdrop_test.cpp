// Fog amounts of each fog type and the gradient backdrop, against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refhost/scene/backdrop_color.h"
#include "refhost/shading/fog_model.h"

namespace refhost::shading {
namespace {

struct FogCase {
    FogType type;
    double expected; // amount halfway between min (0 m) and max (10 m) distance
};

class FogTypes : public ::testing::TestWithParam<FogCase> {};

TEST_P(FogTypes, AmountHalfway) {
    Fog fog;
    fog.type = GetParam().type;
    fog.minDistance = 0.0;
    fog.maxDistance = 10.0;
    fog.minAmount = 0.0;
    fog.maxAmount = 1.0;
    fog.color = {1.0, 1.0, 1.0};
    const FogModel model(fog, Backdrop{});
    EXPECT_NEAR(model.amount(5.0), GetParam().expected, 1e-12);
    EXPECT_NEAR(model.blend({0, 0, 0}, 5.0, {0, 0, 1}).x, GetParam().expected, 1e-12);
    EXPECT_NEAR(model.fade({1, 1, 1}, 5.0).x, 1.0 - GetParam().expected, 1e-12);
    EXPECT_EQ(model.amount(1e14), 0.0); // rays that meet nothing are not fogged
}

INSTANTIATE_TEST_SUITE_P(Types, FogTypes,
                         ::testing::Values(FogCase{FogType::Off, 0.0},
                                           FogCase{FogType::Linear, 0.5},
                                           FogCase{FogType::NonLinear1, 0.75}, // 1 - 0.5^2
                                           FogCase{FogType::NonLinear2, 0.8660254037844386}),
                         [](const auto& testParam) {
                             return "type" + std::to_string(static_cast<int>(testParam.param.type));
                         });

TEST(Fog, BackdropFogTakesTheBackdropColour) {
    Fog fog;
    fog.type = FogType::Linear;
    fog.maxDistance = 10.0;
    fog.backdropFog = true;
    Backdrop backdrop;
    backdrop.color = {0.0, 0.0, 1.0};
    const FogModel model(fog, backdrop);
    EXPECT_EQ(model.blend({1, 0, 0}, 10.0, {0, 0, 1}), (Vec3{0.0, 0.0, 1.0}));
}

TEST(Backdrop, GradientColours) {
    Backdrop b;
    b.gradient = true;
    b.zenith = {0, 0, 1};
    b.sky = {0, 1, 0};
    b.ground = {1, 0, 0};
    b.nadir = {1, 1, 1};
    b.skySqueeze = 2.0;
    EXPECT_EQ(backdropColor(b, {0, 1, 0}), b.zenith);
    EXPECT_EQ(backdropColor(b, {0, 0, 1}), b.sky);
    EXPECT_EQ(backdropColor(b, {0, -1, 0}), b.nadir);
    EXPECT_NEAR(backdropColor(b, {1, -1e-9, 0}).x, 1.0, 1e-8); // just below: ground
    EXPECT_NEAR(backdropColor(b, {1, -1e-9, 0}).y, 0.0, 1e-8);
    // 30 degrees up: e = 1/3, blend 1 - (2/3)^2 = 5/9 from sky to zenith.
    const Vec3 c = backdropColor(b, {0, 0.5, std::sqrt(0.75)});
    EXPECT_NEAR(c.y, 4.0 / 9.0, 1e-12);
    EXPECT_NEAR(c.z, 5.0 / 9.0, 1e-12);
    b.gradient = false;
    b.color = {0.2, 0.3, 0.4};
    EXPECT_EQ(backdropColor(b, {0, 1, 0}), b.color);
}

} // namespace
} // namespace refhost::shading
