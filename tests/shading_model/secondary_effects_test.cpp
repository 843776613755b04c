// The rules of what a shaded point sees through and in its surface, by worked values.
#include "shading_model/secondary_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnix {
namespace {

TEST(SecondaryEffects, WeightsAndTheScaleOfTheDrawnOnes) {
    const EffectWeights w = effectWeights(0.5, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(w.additive, 0.125); // 0.5 (1 - 0.5)^2
    EXPECT_DOUBLE_EQ(w.total, 0.875);
    // Only transparency drew: it stands for all three.
    EXPECT_DOUBLE_EQ(drawnEffectScale(w, {0, 2, 0}), 0.875 / 0.5);
    EXPECT_DOUBLE_EQ(drawnEffectScale(w, {1, 1, 1}), 1.0);
    EXPECT_EQ(drawnEffectScale(w, {0, 0, 0}), 0.0);
}

TEST(SecondaryEffects, AnIndexThatIsNoPositiveNumberBendsNothing) {
    EXPECT_EQ(effectiveIor(1.5, 1.0), 1.5);
    EXPECT_EQ(effectiveIor(0.0, 1.2), 1.2);
    EXPECT_EQ(effectiveIor(-1.0, 1.2), 1.2);
    EXPECT_EQ(effectiveIor(std::numeric_limits<double>::quiet_NaN(), 1.2), 1.2);
}

TEST(SecondaryEffects, HowLightPassesThrough) {
    struct Case {
        bool usesImage;
        double blurring;
        bool sceneTraces, traced;
        double ior;
        Transmission expected;
    };
    const Case cases[] = {
        {false, 0.0, true, true, 1.5, Transmission::Bent},      // traced across a new index
        {true, 0.2, false, false, 1.0, Transmission::Bent},     // a blurred refraction image
        {false, 0.0, true, true, 1.0, Transmission::Straight},  // traced, sharp, same index
        {false, 0.0, false, true, 1.5, Transmission::Straight}, // the scene traces none
        {true, 0.0, true, false, 1.0, Transmission::Unbent},    // a sharp refraction image
        {false, 0.3, true, true, 1.0, Transmission::Unbent},    // traced with a blur
    };
    for (const Case& c : cases)
        EXPECT_EQ(transmissionOf(c.usesImage, c.blurring, c.sceneTraces, c.traced, c.ior, 1.0),
                  c.expected)
            << c.usesImage << " " << c.blurring << " " << c.sceneTraces << " " << c.traced;
}

TEST(SecondaryEffects, RefractionAndTotalInternalReflection) {
    const Vec3 up{0, 1, 0};
    Vec3 d;
    // Head on into glass: straight through, c = 1, D = 2.25, (N (1 - 1.5) - V) / 1.5 = -N.
    ASSERT_TRUE(refractedDirection(up, up, 1.5, d));
    EXPECT_NEAR(d.y, -1.0, 1e-15);
    // 45° into glass: sin θt = sin 45° / 1.5.
    const Vec3 v = normalize(Vec3{1, 1, 0});
    ASSERT_TRUE(refractedDirection(up, v, 1.5, d));
    EXPECT_NEAR(length(d), 1.0, 1e-15);
    EXPECT_NEAR(-d.x, std::sqrt(0.5) / 1.5, 1e-12);
    // Out of glass at 45° (eta = 1 / 1.5): D = 0.444 - 1 + 0.5 < 0, so it mirrors.
    ASSERT_FALSE(refractedDirection(up, v, 1.0 / 1.5, d));
    EXPECT_NEAR(d.x, -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(d.y, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(mirroredDirection(up, v), d);
}

TEST(SecondaryEffects, TintedWhite) {
    const Vec3 t = tintedWhite(Vec3{0.5, 0.25, 1.0}, 0.5);
    EXPECT_EQ(t, (Vec3{0.75, 0.625, 1.0}));
}

} // namespace
} // namespace varnix
