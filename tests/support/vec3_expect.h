// Component-wise EXPECT_NEAR for the shared vector type, for every suite that compares points
// and directions.
#pragma once

#include <gtest/gtest.h>

#include "vecmath/vec3.h"

namespace varnix::test {

inline void expectNear(Vec3 actual, Vec3 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace varnix::test
