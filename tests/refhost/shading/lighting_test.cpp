// A lit plane shaded by hand: each light type, falloff and the spot's soft edge, against
// reflectance values worked out on paper.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "refhost/scene/scene_builder.h"
#include "refhost/shading/light_contribution.h"

namespace refhost::shading {
namespace {

// No geometry, no handlers: every light reaches the point unshadowed.
class OpenSky : public ShadingHost {
public:
    explicit OpenSky(std::vector<LightState> lights) : lights_(std::move(lights)) {}
    const ShadingSettings& settings() const override { return settings_; }
    const std::vector<LightState>& lights() const override { return lights_; }
    bool hostShadowed(const LightRay&) const override { return false; }
    bool volumeTransmission(const LightState&, const LightRay&, Vec3&) const override {
        return false;
    }
    bool traceRay(const TraceRequest&, Vec3&, double&) const override { return false; }

private:
    ShadingSettings settings_;
    std::vector<LightState> lights_;
};

// A grey (0.5) diffuse plane point at the origin facing +Y.
SurfaceSample greyPlane() {
    SurfaceSample s;
    s.normal = {0.0, 1.0, 0.0};
    s.colour = {0.5, 0.5, 0.5};
    s.diffuse = 1.0;
    return s;
}

struct LightCase {
    const char* name;
    LightType type;
    Vec3 position;
    Vec3 rotation; // heading, pitch, bank (radians)
    Vec3 scale;
    LightFalloff falloff;
    double range;
    double coneDegrees, edgeDegrees;
    double expected; // red channel of the diffuse light
};

class LitPlane : public ::testing::TestWithParam<LightCase> {};

TEST_P(LitPlane, DiffuseMatchesTheHandWorkedValue) {
    const LightCase& c = GetParam();
    SceneBuilder b;
    auto light = b.light("L", c.type).position(c.position).rotation(c.rotation).scale(c.scale);
    light.item().light.falloff = c.falloff;
    light.item().light.range = c.range;
    light.item().light.coneAngle = c.coneDegrees * std::numbers::pi / 180.0;
    light.item().light.edgeAngle = c.edgeDegrees * std::numbers::pi / 180.0;
    light.item().light.quality = 1;
    const Scene scene = b.build();
    const OpenSky host(lightsAt(scene, 0.0));
    const LightColour got =
        lightContribution(greyPlane(), {0.0, 1.0, 0.0}, host.lights()[0], {}, 64, host);
    EXPECT_NEAR(got.diffuse.x, c.expected, 1e-6) << c.name;
    EXPECT_EQ(got.specular, Vec3{}) << c.name;
}

const double kDown = std::numbers::pi / 2.0; // pitch that points +Z down to -Y
const double k25 = 25.0 * std::numbers::pi / 180.0;

INSTANTIATE_TEST_SUITE_P(
    Lights, LitPlane,
    ::testing::Values(
        // Straight above: 0.5 * cos 0.
        LightCase{"distant", LightType::Distant, {0, 5, 0}, {0, kDown, 0}, {1, 1, 1},
                  LightFalloff::Off, 1, 30, 5, 0.5},
        // Point 2 m above, inverse square with range 1: 0.5 * (1/2)^2.
        LightCase{"point inverse square", LightType::Point, {0, 2, 0}, {}, {1, 1, 1},
                  LightFalloff::InverseDistanceSquared, 1, 30, 5, 0.125},
        LightCase{"point inverse distance", LightType::Point, {0, 2, 0}, {}, {1, 1, 1},
                  LightFalloff::InverseDistance, 1, 30, 5, 0.25},
        // Linear falloff with range 4 at 2 m: 0.5 * (1 - 2/4).
        LightCase{"point linear", LightType::Point, {0, 2, 0}, {}, {1, 1, 1},
                  LightFalloff::Linear, 4, 30, 5, 0.25},
        LightCase{"point beyond linear range", LightType::Point, {0, 2, 0}, {}, {1, 1, 1},
                  LightFalloff::Linear, 1.5, 30, 5, 0.0},
        // Spot 2 m up and 2 tan 25 deg aside, pointing down: 25 deg off its axis, cone 30, edge
        // 10: weight (30 - 25) / 10 = 0.5; 0.5 * cos 25 deg * 0.5.
        LightCase{"spot soft edge", LightType::Spot, {2 * std::tan(k25), 2, 0}, {0, kDown, 0},
                  {1, 1, 1}, LightFalloff::Off, 1, 30, 10, 0.25 * std::cos(k25)},
        LightCase{"spot inside hard cone", LightType::Spot, {0, 2, 0}, {0, kDown, 0}, {1, 1, 1},
                  LightFalloff::Off, 1, 30, 0, 0.5},
        LightCase{"spot outside cone", LightType::Spot, {2 * std::tan(k25), 2, 0}, {0, kDown, 0},
                  {1, 1, 1}, LightFalloff::Off, 1, 20, 5, 0.0},
        // A tiny area light facing down, 1 sample: weight 2 * |dir . axis| = 2; 0.5 * 2.
        LightCase{"area", LightType::Area, {0, 2, 0}, {0, kDown, 0}, {1e-6, 1e-6, 1},
                  LightFalloff::Off, 1, 30, 5, 1.0},
        // A tiny linear light along X above: weight 2 * sqrt(1 - 0) = 2 for each of 2 samples.
        LightCase{"linear", LightType::Linear, {0, 2, 0}, {kDown, 0, 0}, {1, 1, 1e-6},
                  LightFalloff::Off, 1, 30, 5, 1.0}),
    [](const auto& testParam) {
        std::string n = testParam.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(Lighting, ShadowedPointTakesTheShadowColour) {
    struct Blocked : OpenSky {
        using OpenSky::OpenSky;
        bool hostShadowed(const LightRay&) const override { return true; }
    };
    SceneBuilder b;
    b.light("L", LightType::Point).position({0, 2, 0}).item().light.shadowColor = {0.5, 0, 0};
    Scene scene = b.build();
    Blocked host(lightsAt(scene, 0.0));
    const_cast<ShadingSettings&>(host.settings()).render.rayTraceShadows = true;
    const LightColour got =
        lightContribution(greyPlane(), {0.0, 1.0, 0.0}, host.lights()[0], {}, 64, host);
    EXPECT_NEAR(got.diffuse.x, 0.25, 1e-12); // 0.5 * shadow colour 0.5 * intensity 1
    EXPECT_EQ(got.diffuse.y, 0.0);
}

} // namespace
} // namespace refhost::shading
