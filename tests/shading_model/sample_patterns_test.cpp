// The stateless draws of shading against values worked by hand: the position hash, the light
// hash and the rotated sample points.
#include "shading_model/sample_patterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace varnix {
namespace {

TEST(PositionHash, CombinesTheCoordinatesBytes) {
    // (1, 2, 3) as floats: 00 00 80 3F | 00 00 00 40 | 00 00 40 40. The non-zero terms are
    // 0x80·13 = 128, 0x3F·31 = 161, 0x40·29 = 64, 0x40·19 = 192 and 0x40·23 = 192 (mod 256);
    // 128 ^ 161 ^ 64 ^ 192 ^ 192 = 97.
    EXPECT_EQ(positionHash({1.0, 2.0, 3.0}), 97.0 / 256.0);
    EXPECT_EQ(positionHash({0.0, 0.0, 0.0}), 0.0);
    // 1.0f alone: (0x80·13 mod 256) ^ (0x3F·31 mod 256) = 0x80 ^ 0xA1 = 33.
    EXPECT_EQ(positionHash({1.0, 0.0, 0.0}), 33.0 / 256.0);
    // Only the float value counts: a double that rounds to the same float hashes alike.
    EXPECT_EQ(positionHash({1.0 + 1e-12, 2.0, 3.0}), 97.0 / 256.0);
}

TEST(LightItemHash, IsTheElementHashOfTheItemNumber) {
    // frac((sin 0 + 1) · 0.42² · φ) and frac((sin 1 + 1) · 1.42² · φ).
    EXPECT_DOUBLE_EQ(lightItemHash(0), 0.2854211956154814);
    EXPECT_DOUBLE_EQ(lightItemHash(1), 0.0079901127723758236);
}

TEST(RotatedSamplePoint, StrataRadicalInverseAndRotation) {
    struct Case {
        std::uint32_t i, n;
        double rotation;
        double u, v;
    };
    const Case cases[] = {
        {0, 1, 0.0, 0.5, 0.0},   // the middle of the only stratum, radical inverse 0
        {1, 4, 0.0, 0.375, 0.5}, // stratum 1 of 4; bit-reversed 1 is 2^31, i.e. one half
        {1, 2, 0.0, 0.75, 0.5},
        {3, 4, 0.0, 0.875, 0.75},
        // r = 0.5: s = 2^31, whose only (odd) bit moves to a = 2^31, so v shifts by
        // 2^31 / (2^32 - 2^16); no even bit, so u stays.
        {0, 1, 0.5, 0.5, 0.5000076295109483},
    };
    for (const Case& c : cases) {
        const SamplePoint p = rotatedSamplePoint(c.i, c.n, c.rotation);
        EXPECT_DOUBLE_EQ(p.u, c.u) << c.i << " of " << c.n;
        EXPECT_DOUBLE_EQ(p.v, c.v) << c.i << " of " << c.n;
    }
    const SamplePoint nan = rotatedSamplePoint(1, 4, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(nan.u, 0.375);
}

} // namespace
} // namespace varnix
