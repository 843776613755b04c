// The render state's registries and the volumetric and pixel filter handlers' construction,
// chunks, flags and render-pass bookkeeping.
#include "render/render_state.h"

#include "framework/lwp_dispatch.h"
#include "render/pixel_filter.h"
#include "render/volumetric_handler.h"
#include "tests/support/fake_host.h"
#include "tests/support/scripted_states.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace varnix {
namespace {

class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostServices.globalFunc = test::FakeHost::global();
        ASSERT_EQ(acquireInstanceServices(), nullptr);
        setsTime = -1.0;
    }
    void TearDown() override { releaseInstanceServices(); }

    test::FakeHost host;
};

// Registries only store and compare pointers, so any distinct addresses do.
SurfaceTint* fakeShader(std::uintptr_t n) {
    return reinterpret_cast<SurfaceTint*>(n * 16);
}

TEST_F(RenderStateTest, RegistryKeepsOneEntryPerObjectAndItsOrderOnRemoval) {
    LiveRegistry<SurfaceTint> registry;
    for (std::uintptr_t n : {1, 2, 3, 2, 4, 5})
        registry.add(fakeShader(n));
    ASSERT_EQ(registry.size(), 5u);
    registry.remove(fakeShader(3));
    registry.remove(fakeShader(9)); // not listed: nothing changes
    const std::vector<SurfaceTint*> left(registry.begin(), registry.end());
    EXPECT_EQ(left, (std::vector<SurfaceTint*>{fakeShader(1), fakeShader(2), fakeShader(4),
                                              fakeShader(5)}));
    // Every change ran under the render mutex.
    EXPECT_EQ(host.locks, 8);
    EXPECT_EQ(host.unlocks, 8);
}

TEST(RenderStateRegistry, AddingBeforeTheHostServicesThrowsRemovingDoesNot) {
    test::FakeHost host;
    LiveRegistry<SurfaceTint> registry;
    EXPECT_THROW(registry.add(fakeShader(1)), PluginException);
    EXPECT_EQ(registry.size(), 0u);
    registry.remove(fakeShader(1));
}

TEST_F(RenderStateTest, VolumetricResetsJustCastShadowsAndSavesItAsShad) {
    justCastShadows = 1;
    LWError error = nullptr;
    LWInstance volumetric = createHandler<VolumetricHandler>(nullptr, nullptr, &error);
    ASSERT_NE(volumetric, nullptr);
    EXPECT_EQ(justCastShadows, 0);
    EXPECT_EQ(volumetricFlagsDispatch(volumetric), 7u);
    EXPECT_STREQ(describeDispatch(volumetric), "Varnix");

    justCastShadows = 1;
    test::RecordingSaveState save(LWIO_SCENE);
    EXPECT_EQ(saveDispatch(volumetric, save.state()), nullptr);
    EXPECT_EQ(save.lines, (std::vector<std::string>{"begin PLUG leaf=0", "begin SHAD leaf=0",
                                                    "I4 1229870166", "I4 1", "end", "end"}));

    test::ScriptedLoadState load(LWIO_SCENE,
                                 {"", {}, {{"PLUG", {}, {{"SHAD", {0x494E5456, 0}, {}}}}}});
    EXPECT_EQ(loadDispatch(volumetric, load.state()), nullptr);
    EXPECT_EQ(justCastShadows, 0);
    destroyDispatch(volumetric);
}

TEST_F(RenderStateTest, VolumetricNewTimeRemembersTheTimeOfTheSetsCleanupForgetsIt) {
    VolumetricHandler volumetric(nullptr);
    struct Step {
        LWTime time; // NaN: a time that equals nothing
        bool cleanupFirst;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Step& step : {Step{0.5, false}, Step{0.5, false}, Step{1.0, false}, Step{nan, false},
                             Step{nan, false}, Step{1.0, true}}) {
        if (step.cleanupFirst) {
            cleanupDispatch(&volumetric);
            EXPECT_EQ(setsTime, -1.0);
        }
        EXPECT_EQ(newTimeDispatch(&volumetric, 12, step.time), nullptr);
        if (std::isnan(step.time)) {
            EXPECT_TRUE(std::isnan(setsTime));
        } else {
            EXPECT_EQ(setsTime, step.time);
        }
    }
    EXPECT_EQ(host.locks, host.unlocks);
    EXPECT_GE(host.locks, 7);

    changeIDDispatch(&volumetric, nullptr); // renumbering drops the sets like cleanup
    EXPECT_EQ(setsTime, -1.0);
}

TEST_F(RenderStateTest, PixelFilterCountsPassesUpToTheScenesSamplesPerPixel) {
    host.sceneInfo.maxSamplesPerPixel = 3;
    PixelFilter filter(nullptr);
    EXPECT_EQ(pixelFilterFlagsDispatch(&filter), 0xC0000000u);
    EXPECT_EQ(initDispatch(&filter, LWINIT_RENDER), nullptr);
    EXPECT_EQ(filter.passIndex(), -1);
    std::vector<int> passes;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(newTimeDispatch(&filter, 1, 0.0), nullptr);
        passes.push_back(filter.passIndex());
    }
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 2, 0, 1}));
    cleanupDispatch(&filter);
    EXPECT_EQ(filter.passIndex(), -1);
}

// Shading lowers the pixel filter's count around radiosity and caustics only when a pixel filter
// raised it; the lowering and the test are one step, so two threads never both take the last one.
TEST_F(RenderStateTest, PixelFilterNestingLowersOnlyWhenRaised) {
    ASSERT_EQ(pixelFilterNesting.value(), 0);
    EXPECT_EQ(pixelFilterNesting.lowerIfRaised(), NestingCount::Lift::none);
    EXPECT_EQ(pixelFilterNesting.value(), 0);

    pixelFilterNesting.raise();
    std::vector<std::thread> threads;
    std::atomic<int> lowered{0}, holding{0}, mostHolding{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                const NestingCount::Lift lift = pixelFilterNesting.lowerIfRaised();
                if (lift == NestingCount::Lift::none) continue;
                const int now = ++holding;
                int most = mostHolding.load();
                while (now > most && !mostHolding.compare_exchange_weak(most, now)) {
                }
                ++lowered;
                --holding;
                pixelFilterNesting.raiseAfter(lift);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(pixelFilterNesting.value(), 1);
    EXPECT_GT(lowered.load(), 0);
    EXPECT_EQ(mostHolding.load(), 1);
    pixelFilterNesting.lower();
    EXPECT_FALSE(pixelFilterNesting.raised());
}

} // namespace
} // namespace varnix
