// The colour rules shading decides by, for the renderer's Colour and the host's Vec3 colours
// alike.
#include "vecmath/colour.h"

#include <gtest/gtest.h>

#include <limits>

namespace varnix {
namespace {

TEST(ColourRules, LuminanceNegligibleAndFiniteNonNegative) {
    EXPECT_DOUBLE_EQ(luminance(Colour{1, 1, 1}), 1.0);
    EXPECT_DOUBLE_EQ(luminance(Vec3{1, 0, 0}), 0.299);
    EXPECT_DOUBLE_EQ(luminance(Colour{0, 1, 0}), luminance(Vec3{0, 1, 0}));
    EXPECT_TRUE(negligible(Colour{1e-13, 0, 0}));
    EXPECT_FALSE(negligible(Vec3{1e-11, 0, 0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(finiteNonNegative(Vec3{nan, -1.0, 0.5}), (Vec3{0.0, 0.0, 0.5}));
    const Colour c = finiteNonNegative(Colour{inf, 2.0, -0.0});
    EXPECT_EQ(c.r, 0.0);
    EXPECT_EQ(c.g, 2.0);
    EXPECT_EQ(c.b, 0.0);
}

} // namespace
} // namespace varnix
