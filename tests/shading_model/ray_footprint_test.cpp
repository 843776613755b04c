// The camera ray footprint's share per antialiasing pass, by worked values.
#include "shading_model/ray_footprint.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

TEST(FootprintScale, ShrinksWithThePassesUpToSeventeen) {
    EXPECT_EQ(footprintScale(1), 1.0);
    EXPECT_DOUBLE_EQ(footprintScale(9), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(footprintScale(33), footprintScale(17)); // no finer than 17 passes
    EXPECT_EQ(footprintScale(35), 1.0);                       // the one exception
    EXPECT_EQ(footprintScale(0), 1.0);                        // fewer than one pass: one
}

} // namespace
} // namespace varnix
