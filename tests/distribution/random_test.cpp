#include "distribution/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnix {
namespace {

TEST(ElementHash, PinnedValues) {
    // frac(1 · 0.42 · 0.42 · φ) and frac((sin 1 + 1) · 1.42² · φ).
    EXPECT_DOUBLE_EQ(elementHash(0), 0.2854211956154814);
    EXPECT_DOUBLE_EQ(elementHash(1), 0.0079901127723758236);
    // The modulus folds large element numbers: m = c mod 69761 enters, c itself only through sin:
    // frac((sin 69761 + 1) · 0.42² · φ).
    EXPECT_DOUBLE_EQ(elementHash(69761), 0.018734346895879092);
}

TEST(DeriveRandom, KeyZeroIsIdentityAndOthersFollowTheFormula) {
    EXPECT_EQ(deriveRandom(0.375, 0), 0.375);
    EXPECT_NEAR(deriveRandom(0.5, 1), 0.5451, 1e-4);
    // frac((32 φ + 0.3)(32 + φ)).
    EXPECT_DOUBLE_EQ(deriveRandom(0.3, 32), 0.72930231651389477);
    // The largest key: (φ k + v)(k + φ) is about 3e19, beyond the doubles that hold a fraction,
    // so the draw is exactly 0 there (the key of a draw stays far below this in practice).
    EXPECT_EQ(deriveRandom(0.25, 0xFFFFFFFFu), 0.0);
}

TEST(SeedBase, SignedRemainderThenUnsignedKey) {
    struct Case {
        std::int32_t seed;
        std::uint32_t base;
    };
    const Case cases[] = {
        {0, 0},
        {65535, 0},
        {1, 16},
        {4465, 71440},
        {65536, 16},
        {-1, 0xFFFFFFF0u},                          // -16 as two's complement
        {-65536, 0xFFFFFFF0u},                      // -65536 rem 65535 = -1
        {2147483647, 16u * (2147483647 % 65535)},
        {-2147483647 - 1, static_cast<std::uint32_t>(16 * ((-2147483647 - 1) % 65535))},
    };
    for (const Case& c : cases) EXPECT_EQ(seedBase(c.seed), c.base) << "seed " << c.seed;
    // Keys wrap modulo 2^32.
    EXPECT_EQ(drawKey(-1, 16), 0u);
    EXPECT_EQ(drawKey(-1, drawRepresentative), 0xFFFFFFF7u);
}

TEST(Random, DrawsStayInUnitInterval) {
    for (std::uint32_t c = 0; c < 20000; c += 7) {
        const double r = elementHash(c * 104729u);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        for (std::uint32_t j = 0; j < 8; ++j) {
            const double d = deriveRandom(r, drawKey(static_cast<std::int32_t>(c) - 5000, j));
            ASSERT_GE(d, 0.0);
            ASSERT_LT(d, 1.0);
        }
    }
}

}  // namespace
}  // namespace varnix
