#include "spatial/box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnix {
namespace {

TEST(BoxTest, FloatBoundsStepAsNextafterDoes) {
    using F = std::numeric_limits<float>;
    const float values[] = {
        0.0f,     -0.0f,    1.0f,      -1.0f,         F::denorm_min(), -F::denorm_min(),
        F::min(), F::max(), -F::max(), F::infinity(), -F::infinity(),  3.0e-39f,
        1.0e30f,  -7.25f};
    for (const float f : values) {
        if (f != -F::infinity()) {
            EXPECT_EQ(floatStepDown(f), std::nextafter(f, -F::infinity())) << f;
        }
        if (f != F::infinity()) {
            EXPECT_EQ(floatStepUp(f), std::nextafter(f, F::infinity())) << f;
        }
    }
}

TEST(BoxTest, FloatBelowAndAboveBoundTheDouble) {
    const double values[] = {0.1,
                             -0.1,
                             1e-45,
                             -1e-45,
                             1e-300,
                             -1e-300,
                             3.4028235e38 * 1.0000001,
                             -3.4028235e38 * 1.0000001,
                             1.0,
                             -2.5,
                             0.0};
    for (const double v : values) {
        const float below = floatBelow(v), above = floatAbove(v);
        EXPECT_LE(static_cast<double>(below), v) << v;
        EXPECT_GE(static_cast<double>(above), v) << v;
        // The nearest such floats: equal, or neighbours.
        EXPECT_TRUE(above == below ||
                    above == std::nextafter(below, std::numeric_limits<float>::infinity()))
            << v;
        if (static_cast<double>(static_cast<float>(v)) == v) {
            EXPECT_EQ(below, static_cast<float>(v)) << v;
            EXPECT_EQ(above, static_cast<float>(v)) << v;
        }
    }
}

} // namespace
} // namespace varnix
