// The spherical environment lookup against a tiny image whose pixels name their place.
#include "shading_model/environment_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnix {
namespace {

// A 4 x 2 image: pixel (x, y) has the colour (x, y, 0).
Vec3 place(int x, int y) {
    return {static_cast<double>(x), static_cast<double>(y), 0.0};
}

TEST(SphericalLookup, LongitudeLatitudeBilinearAndWrapped) {
    // Straight ahead (+Z): u = 0, v = 0.5, so x = 0, y = 1: pixel (0, 1) exactly.
    EXPECT_EQ(sphericalLookup<Vec3>({0, 0, 1}, 0.0, 4, 2, place), (Vec3{0, 1, 0}));
    // A quarter turn towards +X: u = 1/4, x = 1.
    EXPECT_EQ(sphericalLookup<Vec3>({1, 0, 1e-300}, 0.0, 4, 2, place).x, 1.0);
    // Turned back by the seam angle, the same direction finds the previous column.
    EXPECT_NEAR(sphericalLookup<Vec3>({1, 0, 1e-300}, std::numbers::pi / 2, 4, 2, place).x, 0.0,
                1e-12);
    // Between columns 3 and 0 (u = 7/8): half of each, the seam wraps around.
    const double a = -std::numbers::pi / 4; // atan2 of (-1, 1): u = -1/8 + 1 wraps to x = 3.5
    const Vec3 seam = sphericalLookup<Vec3>({std::sin(a), 0, std::cos(a)}, 0.0, 4, 2, place);
    EXPECT_NEAR(seam.x, 0.5 * 3 + 0.5 * 0, 1e-12);
    // Up from the horizon: v = 0.5 - 1/4, y = 0.5, half of row 0 and half of row 1.
    const Vec3 up = sphericalLookup<Vec3>(
        {0, std::sin(std::numbers::pi / 4), std::cos(std::numbers::pi / 4)}, 0.0, 4, 2, place);
    EXPECT_NEAR(up.y, 0.5, 1e-12);
}

TEST(SphericalLookup, NothingToSeeIsBlack) {
    EXPECT_EQ(sphericalLookup<Vec3>({0, 0, 1}, 0.0, 0, 2, place), Vec3{});
    EXPECT_EQ(sphericalLookup<Vec3>({0, 0, 1}, 1e308 * 10, 4, 2, place), Vec3{});
}

} // namespace
} // namespace varnix
