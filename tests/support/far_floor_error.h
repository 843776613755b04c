// How far a textured floor's far part strays from a reference render: the measure the texture
// filtering tests of the host's own surfaces and of instances share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "refhost/render/frame_image.h"

namespace refhost::test {

// Mean difference in red from `reference` over the floor from 6 m away on; at least `minPixels`
// of it must be in the picture.
inline double farFloorError(const render::FrameImage& image, const render::FrameImage& reference,
                            int minPixels) {
    double sum = 0.0;
    int n = 0;
    for (std::size_t p = 0; p < reference.depth.size(); ++p) {
        if (!(reference.depth[p] > 6.0 && reference.depth[p] < 1e6)) continue;
        sum += std::fabs(image.rgba[4 * p] - reference.rgba[4 * p]);
        ++n;
    }
    EXPECT_GT(n, minPixels) << "the far floor is in the picture";
    return n ? sum / n : 0.0;
}

} // namespace refhost::test
