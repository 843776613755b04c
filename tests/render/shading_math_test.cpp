// The pure maths of shading against values worked by hand: the reflectance of one light and the
// fog ramps.
#include "framework/host/lwlight.h"
#include "render/fog.h"
#include "render/reflectance.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

SurfaceSample plainSurface() {
    SurfaceSample s;
    s.normal = {0, 1, 0};
    s.colour = {0.8, 0.6, 0.4};
    return s;
}

TEST(Reflectance, DiffuseFollowsTheCosineAndItsSharpness) {
    SurfaceSample s = plainSurface();
    s.diffuse = 0.5;
    const Vec3 toLight = normalize(Vec3{0, 1, 1});
    const Reflectance r = reflectance(s, toLight, {0, 1, 0}, 0);
    EXPECT_DOUBLE_EQ(r.diffuse.r, 0.8 * 0.3535533905932738); // 0.5 · cos 45°
    EXPECT_EQ(r.specular.r, 0.0);

    // Sharpness 1 at cos θ = 0.5: cos((2/3)^14 · π/2).
    EXPECT_DOUBLE_EQ(sharpenedCosine(0.5, 1.0), 0.9999855238372519);
    // From behind: no diffuse light, but translucency takes it.
    s.translucency = 0.25;
    const Reflectance back = reflectance(s, {0, -1, 0}, {0, 1, 0}, 0);
    EXPECT_DOUBLE_EQ(back.diffuse.g, 0.6 * 0.25);
    EXPECT_EQ(reflectance(s, {0, -1, 0}, {0, 1, 0}, LWLFL_NO_DIFFUSE).diffuse.g, 0.0);
    s.transparency = 1.0;
    EXPECT_EQ(reflectance(s, toLight, {0, 1, 0}, 0).diffuse.r, 0.0);
}

TEST(Reflectance, HighlightByGlossinessAndColourHighlights) {
    SurfaceSample s = plainSurface();
    s.specularity = 0.5;
    struct Case {
        double glossiness, exponent, highlights, expectedRed;
    };
    // Looking straight down the light: c = 1, so k = min(1, (g² + 1.5) g² + 0.92).
    const Case cases[] = {
        {0.0, 4.0, 0.0, 0.92 * 0.5},      // glossiness 0: exponent 4, k = 0.92
        {1.0, 4096.0, 0.0, 0.5},          // glossiness 1: exponent 4096, k capped at 1
        {1.0, 4096.0, 1.0, 0.8 * 0.5},    // highlights fully in the surface colour
    };
    for (const Case& c : cases) {
        s.glossiness = c.glossiness;
        s.exponent = c.exponent;
        s.colorHighlights = c.highlights;
        const Reflectance r = reflectance(s, {0, 1, 0}, {0, 1, 0}, 0);
        EXPECT_DOUBLE_EQ(r.specular.r, c.expectedRed) << c.glossiness << " " << c.highlights;
        EXPECT_EQ(reflectance(s, {0, 1, 0}, {0, 1, 0}, LWLFL_NO_SPECULAR).specular.r, 0.0);
    }
    // A light behind the surface makes no highlight.
    EXPECT_EQ(reflectance(s, {0, -1, 0}, {0, -1, 0}, 0).specular.r, 0.0);
}

TEST(Fog, RampsByType) {
    Fog fog{1, 10.0, 20.0, 0.2, 0.8, {}, false};
    struct Case {
        int type;
        double distance, expected;
    };
    const Case cases[] = {
        {0, 15.0, 0.0},                         // no fog
        {1, 15.0, 0.2 + 0.6 * 0.5},             // linear, half-way
        {2, 15.0, 0.2 + 0.6 * 0.75},            // 1 - (1 - t)²
        {3, 15.0, 0.2 + 0.6 * 0.8660254037844387}, // sin(acos(1 - t))
        {1, 5.0, 0.2},                          // nearer than the start: the minimum amount
        {1, 50.0, 0.8},                         // beyond the end: the maximum
        {1, 1e14, 0.0},                         // an unbounded ray sees no fog
    };
    for (const Case& c : cases) {
        fog.type = c.type;
        EXPECT_DOUBLE_EQ(fog.amount(c.distance), c.expected) << c.type << " at " << c.distance;
    }
    EXPECT_DOUBLE_EQ(fogBlend({1, 0, 0}, {0, 0, 1}, 0.25).b, 0.25);
    EXPECT_DOUBLE_EQ(fogFade({1, 0, 0}, 0.25).r, 0.75);
}

} // namespace
} // namespace varnix
