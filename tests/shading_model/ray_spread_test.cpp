// How secondary rays spread, against values worked by hand: the budget split among the effects
// and the cone of a blurred direction.
#include "shading_model/ray_spread.h"
#include "vecmath/golden_draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace varnix {
namespace {

TEST(SplitBudget, OneRayAnEffectThenDrawsByWeight) {
    struct Case {
        double wA, wT, wR;
        int budget;
        double draw;
        int additive, transparent, reflective;
    };
    const Case cases[] = {
        {0.0, 0.5, 0.5, 2, 0.9, 0, 1, 1},  // one each, nothing left to draw
        {0.0, 0.5, 0.5, 1, 0.25, 0, 1, 0}, // too few rays: the draw 0.25 falls in transparency
        {0.0, 0.5, 0.5, 1, 0.75, 0, 0, 1}, // ... and 0.75 in reflection
        {1.0, 0.0, 0.0, 4, 0.3, 4, 0, 0},  // a single effect takes every ray
        // Two effects in three rays: one each, then draw 2, frac((2φ + 0.5)(2 + φ)) = 0.517, of
        // the total 2 is 1.03, past wA = 1 and in the transparency.
        {1.0, 1.0, 0.0, 3, 0.5, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const BudgetSplit split = splitBudget(c.wA, c.wT, c.wR, c.budget, c.draw);
        EXPECT_EQ(split.additive, c.additive) << c.budget << " rays, draw " << c.draw;
        EXPECT_EQ(split.transparent, c.transparent) << c.budget << " rays, draw " << c.draw;
        EXPECT_EQ(split.reflective, c.reflective) << c.budget << " rays, draw " << c.draw;
    }
}

// A surface that only reflects (or shows nothing) takes no draws: its split must be the one the
// draws would give, for every draw a position can make and every budget, with odd weights too.
TEST(SplitBudget, ReflectionAloneSplitsAsItsDrawsWould) {
    const auto byDraws = [](double wA, double wT, double wR, int budget, double draw) {
        BudgetSplit split;
        const double total = wA + wT + wR;
        const int nonZero = (wA != 0.0) + (wT != 0.0) + (wR != 0.0);
        int m = 0;
        if (nonZero <= budget) {
            split.additive = wA != 0.0;
            split.transparent = wT != 0.0;
            split.reflective = wR != 0.0;
            m = nonZero;
        }
        for (int i = m; i < budget; ++i) {
            const double u = goldenDraw(draw, static_cast<std::uint32_t>(i)) * total * 0.999999999;
            if (u < wA)
                ++split.additive;
            else if (u < wA + wT)
                ++split.transparent;
            else
                ++split.reflective;
        }
        return split;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double wR : {0.0, 1e-300, 0.3, 1.0, inf, -0.5, nan})
        for (int budget : {0, 1, 2, 10, 64})
            for (int k = 0; k < 256; ++k) {
                const double draw = k / 256.0;
                const BudgetSplit a = splitBudget(0.0, 0.0, wR, budget, draw);
                const BudgetSplit e = byDraws(0.0, 0.0, wR, budget, draw);
                ASSERT_TRUE(a.additive == e.additive && a.transparent == e.transparent &&
                            a.reflective == e.reflective)
                    << "reflection " << wR << ", " << budget << " rays, draw " << draw;
            }
}

TEST(BlurCone, OnlyAPositiveFiniteBlurringSpreads) {
    EXPECT_TRUE(blurs(0.1));
    EXPECT_FALSE(blurs(0.0));
    EXPECT_FALSE(blurs(-1.0));
    EXPECT_FALSE(blurs(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(blurs(std::numeric_limits<double>::infinity()));
}

TEST(BlurCone, RaysWithinTheBudgetAndUnitDirectionsAroundTheAxis) {
    // Blurring 1: 1 + trunc(15) = 16 rays wanted, sharpness 1 / (36 + 1).
    const BlurCone narrow = blurCone({0, 0, 1}, 1.0, 8, 0.0);
    EXPECT_EQ(narrow.rays, 8);
    EXPECT_EQ(narrow.raysEach, 1);
    EXPECT_DOUBLE_EQ(narrow.sharpness, 1.0 / 37.0);
    const BlurCone wide = blurCone({0, 0, 1}, 1.0, 64, 0.0);
    EXPECT_EQ(wide.rays, 16);
    EXPECT_EQ(wide.raysEach, 4);
    // Tangents across the axis; ray 0 of 16 has u = 1/32, so cos θ = (1/32)^(1/37).
    EXPECT_NEAR(dot(wide.t1, wide.axis), 0.0, 1e-15);
    EXPECT_NEAR(dot(wide.t2, wide.axis), 0.0, 1e-15);
    const Vec3 d = coneDirection(wide, 0);
    EXPECT_NEAR(length(d), 1.0, 1e-12);
    EXPECT_NEAR(dot(d, wide.axis), std::pow(1.0 / 32.0, 1.0 / 37.0), 1e-12);
}

} // namespace
} // namespace varnix
