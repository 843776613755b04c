// The reflectance of one light against values worked by hand, over a sample with the channels the
// formula reads (the module's and the host's surface samples carry the same ones).
#include "shading_model/reflectance.h"

#include "vecmath/colour.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

struct Sample {
    Vec3 normal;
    Colour colour;
    double transparency = 0.0, diffuse = 0.0, translucency = 0.0, diffuseSharpness = 0.0;
    double specularity = 0.0, glossiness = 0.0, exponent = 4.0, colorHighlights = 0.0;
};

constexpr LightEffects kAll{};

Sample plainSurface() {
    Sample s;
    s.normal = {0, 1, 0};
    s.colour = {0.8, 0.6, 0.4};
    return s;
}

TEST(Reflectance, DiffuseFollowsTheCosineAndItsSharpness) {
    Sample s = plainSurface();
    s.diffuse = 0.5;
    const Vec3 toLight = normalize(Vec3{0, 1, 1});
    const ReflectanceOf<Colour> r = reflectanceOf(s, toLight, {0, 1, 0}, kAll);
    EXPECT_DOUBLE_EQ(r.diffuse.r, 0.8 * 0.3535533905932738); // 0.5 · cos 45°
    EXPECT_EQ(r.specular.r, 0.0);

    // Sharpness 1 at cos θ = 0.5: cos((2/3)^14 · π/2).
    EXPECT_DOUBLE_EQ(sharpenedCosine(0.5, 1.0), 0.9999855238372519);
    // From behind: no diffuse light, but translucency takes it.
    s.translucency = 0.25;
    const ReflectanceOf<Colour> back = reflectanceOf(s, {0, -1, 0}, {0, 1, 0}, kAll);
    EXPECT_DOUBLE_EQ(back.diffuse.g, 0.6 * 0.25);
    EXPECT_EQ(reflectanceOf(s, {0, -1, 0}, {0, 1, 0}, {false, true}).diffuse.g, 0.0);
    s.transparency = 1.0;
    EXPECT_EQ(reflectanceOf(s, toLight, {0, 1, 0}, kAll).diffuse.r, 0.0);
}

TEST(Reflectance, HighlightByGlossinessAndColourHighlights) {
    Sample s = plainSurface();
    s.specularity = 0.5;
    struct Case {
        double glossiness, exponent, highlights, expectedRed;
    };
    // Looking straight down the light: c = 1, so k = min(1, (g² + 1.5) g² + 0.92).
    const Case cases[] = {
        {0.0, 4.0, 0.0, 0.92 * 0.5},   // glossiness 0: exponent 4, k = 0.92
        {1.0, 4096.0, 0.0, 0.5},       // glossiness 1: exponent 4096, k capped at 1
        {1.0, 4096.0, 1.0, 0.8 * 0.5}, // highlights fully in the surface colour
    };
    for (const Case& c : cases) {
        s.glossiness = c.glossiness;
        s.exponent = c.exponent;
        s.colorHighlights = c.highlights;
        const ReflectanceOf<Colour> r = reflectanceOf(s, {0, 1, 0}, {0, 1, 0}, kAll);
        EXPECT_DOUBLE_EQ(r.specular.r, c.expectedRed) << c.glossiness << " " << c.highlights;
        EXPECT_EQ(reflectanceOf(s, {0, 1, 0}, {0, 1, 0}, {true, false}).specular.r, 0.0);
    }
    // A light behind the surface makes no highlight.
    EXPECT_EQ(reflectanceOf(s, {0, -1, 0}, {0, -1, 0}, kAll).specular.r, 0.0);
}

} // namespace
} // namespace varnix
