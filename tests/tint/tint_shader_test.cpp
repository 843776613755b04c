// The tint shader as a handler: its place in the renderer's registry.
#include "tint/tint_shader.h"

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

} // namespace
} // namespace varnix
