// The pixel filter against the depth the host leaves in a pixel: an instance is drawn only when it
// lies nearer than the host's depth; a depth that is not a positive number (0, negative, NaN)
// leaves the pixel as the host drew it; an infinite or huge depth bounds nothing. Whatever the
// depth, what is written is finite.
#include "framework/host/lwfilter.h"
#include "framework/host/lwhandler.h"
#include "render/instance_sets.h"
#include "render/pixel_evaluation.h"
#include "tests/module/render_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace varnix {
namespace {

namespace sc = refhost::surface_channel;

// One pixel's buffers, as the host would hold them; `written` counts setVal calls.
struct PixelBuffers {
    float rgb[3] = {0.1f, 0.2f, 0.3f};
    float alpha = 0.0f;
    float depth = 0.0f;
    int written = 0;
};
PixelBuffers pixel;

void getVal(LWBufferType type, int num, float* values) {
    for (int i = 0; i < num; ++i) {
        const int t = static_cast<int>(type) + i;
        values[i] = t == LWBUF_ALPHA ? pixel.alpha
                    : t == LWBUF_DEPTH ? pixel.depth
                    : t >= LWBUF_RED && t <= LWBUF_BLUE ? pixel.rgb[t - LWBUF_RED]
                                                        : 0.0f;
    }
}

void setVal(LWBufferType type, int num, const float* values) {
    ++pixel.written;
    for (int i = 0; i < num; ++i) {
        const int t = static_cast<int>(type) + i;
        if (t == LWBUF_ALPHA) pixel.alpha = values[i];
        if (t == LWBUF_DEPTH) pixel.depth = values[i];
        if (t >= LWBUF_RED && t <= LWBUF_BLUE) pixel.rgb[t - LWBUF_RED] = values[i];
    }
}

TEST(PixelFilter, DrawsTheInstanceOnlyInFrontOfTheHostsDepthAndWritesFiniteValues) {
    test::RenderScene s(test::facingQuad()); // the instance's face 4.5 from the camera
    s.surface().setColor(sc::kBaseColor, 1.0, 0.5, 0.25);
    s.surface().setScalar(sc::kDiffuse, 0.0);
    s.surface().setScalar(sc::kLuminosity, 1.0);
    refhost::CameraProperties& camera = s.builder.scene().item(s.camera)->camera;
    camera.frameWidth = camera.frameHeight = 9;
    s.withPixelFilter();
    s.start();
    for (refhost::AttachedPlugin& p : s.session().plugins()) {
        if (p.className == LWVOLUMETRIC_HCLASS) { // builds the frame's instance sets
            ASSERT_EQ(p.instance.newTime(0, s.session().host().time()), nullptr);
        }
    }

    struct Case {
        const char* name;
        float depth;
        bool drawn;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"0", 0.0f, false},
        {"negative", -1.0f, false},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
        {"host surface nearer", 2.0f, false},
        {"host surface farther", 100.0f, true},
        {"huge", 3e38f, true},
        {"infinite", inf, true},
    };
    LWPixelAccess access{};
    access.sx = 4.0; // the middle pixel's corner: its centre looks straight down the axis
    access.sy = 4.0;
    access.getVal = getVal;
    access.setVal = setVal;
    for (const Case& c : cases) {
        pixel = PixelBuffers{};
        pixel.depth = c.depth;
        evaluatePixel(access, 0, currentInstanceSets());
        if (!c.drawn) {
            EXPECT_EQ(pixel.written, 0) << c.name;
            continue;
        }
        EXPECT_GT(pixel.written, 0) << c.name;
        EXPECT_FLOAT_EQ(pixel.rgb[0], 1.0f) << c.name;
        EXPECT_FLOAT_EQ(pixel.rgb[1], 0.5f) << c.name;
        EXPECT_FLOAT_EQ(pixel.alpha, 1.0f) << c.name;
        EXPECT_NEAR(pixel.depth, 4.5f, 1e-5f) << c.name;
    }
}

} // namespace
} // namespace varnix
