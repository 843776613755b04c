// The colour a shaded point hands back, by worked values.
#include "shading_model/shaded_colour.h"

#include <gtest/gtest.h>

#include <limits>

namespace varnix {
namespace {

TEST(ShadedColour, FogTransparencyAndCleanParts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Diffuse 1 half fogged towards black (0.5), then half transparent (0.25); the highlight 1
    // half swallowed (0.5); the secondary part's negative and NaN components dropped.
    const Vec3 c = shadedColour(Vec3{1, 1, 1}, Vec3{1, 1, 1}, Vec3{-1, nan, 2}, 0.5, 1.0, 0.5, [] {
        return Vec3{0, 0, 0};
    });
    EXPECT_EQ(c, (Vec3{0.75, 0.75, 2.75}));
    // Without fog the fog colour is never asked for.
    bool asked = false;
    const Colour plain =
        shadedColour(Colour{0.2, 0.4, 0.6}, Colour{}, Colour{}, 0.0, 0.0, 0.0, [&] {
            asked = true;
            return Colour{};
        });
    EXPECT_FALSE(asked);
    EXPECT_EQ(plain.g, 0.4);
}

} // namespace
} // namespace varnix
