// The fog ramps against values worked by hand.
#include "shading_model/fog_ramp.h"

#include "vecmath/colour.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

TEST(Fog, RampsByType) {
    FogRamp fog{1, 10.0, 20.0, 0.2, 0.8};
    struct Case {
        int type;
        double distance, expected;
    };
    const Case cases[] = {
        {0, 15.0, 0.0},                         // no fog
        {1, 15.0, 0.2 + 0.6 * 0.5},             // linear, half-way
        {2, 15.0, 0.2 + 0.6 * 0.75},            // 1 - (1 - t)²
        {3, 15.0, 0.2 + 0.6 * 0.8660254037844387}, // sin(acos(1 - t))
        {4, 15.0, 0.2 + 0.6 * 0.5},             // realistic fog ramps as linear
        {1, 5.0, 0.2},                          // nearer than the start: the minimum amount
        {1, 50.0, 0.8},                         // beyond the end: the maximum
        {1, 1e14, 0.0},                         // an unbounded ray sees no fog
    };
    for (const Case& c : cases) {
        fog.type = c.type;
        EXPECT_DOUBLE_EQ(fog.amount(c.distance), c.expected) << c.type << " at " << c.distance;
    }
    EXPECT_DOUBLE_EQ(fogBlend(Colour{1, 0, 0}, Colour{0, 0, 1}, 0.25).b, 0.25);
    EXPECT_DOUBLE_EQ(fogFade(Colour{1, 0, 0}, 0.25).r, 0.75);
}

} // namespace
} // namespace varnix
