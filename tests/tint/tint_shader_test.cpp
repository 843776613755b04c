// The tint shader as a handler: its place in the renderer's registry, the tint of host-shaded
// objects and of instances, and copying.
#include "tint/tint_shader.h"

#include "framework/host/lwshader.h"
#include "framework/lwp_dispatch.h"
#include "render/render_state.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

class TintShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostServices.globalFunc = test::FakeHost::global();
        ASSERT_EQ(acquireInstanceServices(), nullptr);
    }
    void TearDown() override { releaseInstanceServices(); }

    test::FakeHost host;
};

const SurfaceTint* tintOf(LWInstance instance) {
    return static_cast<TintShader*>(pluginOf(instance));
}

TEST_F(TintShaderTest, TintShaderJoinsTheRegistryWhileItLives) {
    LWError error = nullptr;
    LWInstance first = createHandler<TintShader>(nullptr, nullptr, &error);
    LWInstance second = createHandler<TintShader>(nullptr, nullptr, &error);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(tintShaderRegistry.size(), 2u);
    EXPECT_EQ(tintShaderRegistry.at(0), tintOf(first));
    EXPECT_EQ(shaderFlagsDispatch(first), 0u);
    destroyDispatch(first);
    ASSERT_EQ(tintShaderRegistry.size(), 1u);
    EXPECT_EQ(tintShaderRegistry.at(0), tintOf(second));
    destroyDispatch(second);
    EXPECT_EQ(tintShaderRegistry.size(), 0u);
}

// A gradient from black at 0 to a pure red at 1, blended in gamma space.
void redGradient(TintShader& shader) {
    shader.gradient().keys = {{0.0, {0, 0, 0}, 0}, {1.0, {1, 0, 0}, 0}};
}

TEST_F(TintShaderTest, HostShadedObjectsTakeTheGradientAtTheirItemsPick) {
    TintShader shader(nullptr);
    redGradient(shader);
    // Object 0x10000000: the pick is frac((sin n + 1) ((n mod 69761) + 0.42)^2 φ) for
    // n = 268435456, n mod 69761 = 64889, worked out as 0.997526004910469; the red of the blend
    // from 0 is pick^(1/2.2) = 0.998874697050461.
    LWShaderAccess access{};
    access.objID = test::itemId(0x10000000);
    access.color[0] = 0.5;
    access.color[1] = 0.25;
    access.color[2] = 1.0;
    shader.evaluate(&access);
    EXPECT_NEAR(access.color[0], 0.5 * 0.998874697050461, 1e-12);
    EXPECT_EQ(access.color[1], 0.0);
    EXPECT_EQ(access.color[2], 0.0);

    // The same object always gets the same tint; another object another one.
    LWShaderAccess again = access;
    again.color[0] = 0.5;
    shader.evaluate(&again);
    EXPECT_EQ(again.color[0], access.color[0]);
    LWShaderAccess other{};
    other.objID = test::itemId(0x10000001);
    other.color[0] = 0.5;
    shader.evaluate(&other);
    EXPECT_NE(other.color[0], access.color[0]);
}

TEST_F(TintShaderTest, InstancesTakeTheGradientAtTheirRandomValue) {
    TintShader shader(nullptr);
    double colour[3] = {0.5, 0.5, 0.5};
    shader.tintInstance(colour, 0.5); // default gradient: 0.5^(1/2.2) grey
    for (double c : colour)
        EXPECT_NEAR(c, 0.5 * 0.7297400528407231, 1e-12);
}

TEST_F(TintShaderTest, CopyTakesTheGradientAndSavesItAsGrad) {
    TintShader source(nullptr), destination(nullptr);
    redGradient(source);
    source.gradient().gradientFlags = 4;
    ASSERT_EQ(destination.copy(source), nullptr);
    EXPECT_EQ(destination.gradient().keys[1].colour, (TintColour{1, 0, 0}));
    EXPECT_EQ(destination.gradient().gradientFlags, 4);
    EXPECT_NE(destination.chunks().find(packChunkId("GRAD")), nullptr);
}

} // namespace
} // namespace varnix
