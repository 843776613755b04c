// The lens table of depth of field, by worked entries: one formula for the module's pixel filter
// and the reference host's camera.
#include "shading_model/lens_offsets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnix {
namespace {

TEST(LensOffsets, EntriesAreThePatternScaledBy096) {
    // Entry 1 of the 9-pass table: radius 0.5 at 300 degrees, times 0.96.
    const LensOffset nine = lensOffset(9, 1);
    EXPECT_NEAR(nine.x, 0.48 * 0.5, 1e-12);
    EXPECT_NEAR(nine.y, -0.48 * std::sqrt(0.75), 1e-12);
    // Entry 2 of the 17-pass table: radius 0.25 at 150 degrees.
    const LensOffset seventeen = lensOffset(17, 2);
    EXPECT_NEAR(seventeen.x, -0.24 * std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(seventeen.y, 0.24 * 0.5, 1e-12);
    // Entry 5 of the 33-pass table: radius 1/6 at 270 degrees.
    const LensOffset thirtyThree = lensOffset(33, 5);
    EXPECT_NEAR(thirtyThree.x, 0.0, 1e-12);
    EXPECT_NEAR(thirtyThree.y, -0.16, 1e-12);
}

TEST(LensOffsets, TheCentreOutsideTheTables) {
    EXPECT_EQ(lensOffset(9, 0).x, 0.0);         // entry 0 of every table
    EXPECT_EQ(lensOffset(5, 3).x, 0.0);         // no table for 5 passes
    EXPECT_EQ(lensOffset(9, 40).x, 0.0);        // clamped to the last entry, the centre again
    EXPECT_EQ(lensOffset(9, -2).y, 0.0);        // clamped to entry 0
    const LensOffset last = lensOffset(17, 99); // the 17-pass table ends with the centre
    EXPECT_EQ(last.x, 0.0);
    EXPECT_EQ(last.y, 0.0);
}

} // namespace
} // namespace varnix
