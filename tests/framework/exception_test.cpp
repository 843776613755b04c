// Failures reach the user once, innermost first, and then stay silent until the next render pass.
#include "framework/callback_guard.h"
#include "framework/lwp_dispatch.h"
#include "framework/lwp_mutex.h"
#include "framework/plugin_exception.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace varnix {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

// A volumetric whose evaluate fails the way a nested operation does.
class FailingVolumetric : public LWPVolumetric {
public:
    FailingVolumetric() : LWPVolumetric(nullptr) {}
    const char* name() const override { return "Varnix"; }
    double evaluate(LWVolumeAccess*) override {
        return rethrowInContext(
            "Exception thrown in OstrelInstanceObject::getNodes", []() -> double {
                return rethrowInContext(
                    "Exception thrown in EmitterScaner::PointScan",
                    []() -> double { throw PluginException("HardStack Full!"); });
            });
    }
};

class ExceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostServices.globalFunc = test::FakeHost::global();
        ASSERT_EQ(getCallbacks(), nullptr);
        plugin = std::make_unique<FailingVolumetric>(); // remembers the message function
        access.flags = LWVEF_COLOR;
    }
    void TearDown() override { plugin.reset(); }

    double evaluate() { return volumetricEvaluateDispatch(plugin.get(), &access); }

    test::FakeHost host;
    std::unique_ptr<FailingVolumetric> plugin;
    LWVolumeAccess access{};
};

TEST_F(ExceptionTest, ChainIsShownInnermostFirstThenSuppressedUntilInitOrNewTime) {
    const Messages chain = {
        {"Ostrel Digital Exception:", "HardStack Full!"},
        {"Ostrel Digital Exception:", "Exception thrown in EmitterScaner::PointScan"},
        {"Ostrel Digital Exception:", "Exception thrown in OstrelInstanceObject::getNodes"},
    };
    EXPECT_EQ(evaluate(), 0.0);
    EXPECT_EQ(host.messages, chain);
    EXPECT_TRUE(messagesSuppressed);

    host.messages.clear();
    EXPECT_EQ(evaluate(), 0.0);
    EXPECT_TRUE(host.messages.empty());

    EXPECT_EQ(initDispatch(plugin.get(), LWINIT_RENDER), nullptr);
    EXPECT_FALSE(messagesSuppressed);
    evaluate();
    EXPECT_EQ(host.messages, chain);

    host.messages.clear();
    evaluate();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(newTimeDispatch(plugin.get(), 1, 0.04), nullptr);
    evaluate();
    EXPECT_EQ(host.messages, chain);
}

TEST_F(ExceptionTest, BoundaryTurnsEveryKindOfFailureIntoTheNeutralResult) {
    struct Case {
        void (*thrower)();
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw PluginException("HardStack Full!"); }, "HardStack Full!"},
        {[] { throw std::bad_alloc(); }, "Out of memory! Argh!"},
        {[] { throw std::runtime_error("x"); }, "Unexpected internal error"},
        {[] { throw 42; }, "Unexpected internal error"},
    };
    for (const Case& c : cases) {
        messagesSuppressed = false;
        host.messages.clear();
        EXPECT_EQ(guardCallback<const char*>("neutral",
                                             [&]() -> const char* {
                                                 c.thrower();
                                                 return "value";
                                             }),
                  std::string("neutral"));
        ASSERT_EQ(host.messages.size(), 1u) << c.shown;
        EXPECT_EQ(host.messages[0].second, c.shown);
        EXPECT_TRUE(messagesSuppressed);
    }
}

TEST_F(ExceptionTest, AllocationFailureInsideANamedOperationShowsOutOfMemoryThenTheContext) {
    EXPECT_THROW(rethrowInContext("Exception thrown in OstrelInstanceObject::addInstanceNode",
                                  []() -> int { throw std::bad_alloc(); }),
                 PluginException);
    const Messages expected = {{"Ostrel Digital Exception:", "Out of memory! Argh!"}};
    EXPECT_EQ(host.messages, expected);
}

TEST(ShowException, WithoutMessageServiceNothingIsShownAndNothingBreaks) {
    test::FakeHost host;
    ASSERT_EQ(messageFunction, nullptr);
    showException(PluginException("HardStack Full!"));
    guardCallback([] { throw PluginException("HardStack Full!"); });
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(messagesSuppressed);
}

TEST(LWPMutex, LockAndUnlockBeforeInitializationThrowTheirTexts) {
    test::FakeHost host;
    LWPMutex mutex;
    EXPECT_EQ(mutex.id(), nullptr);
    try {
        mutex.lock();
        FAIL();
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "LWPMutex::lock called before initialization");
    }
    try {
        mutex.unlock();
        FAIL();
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "LWPMutex::unlock called before initialization");
    }
}

TEST(LWPMutex, MadeBeforeTheServiceIsCreatedOnFirstLockAndLocksIndexZero) {
    test::FakeHost host;
    LWPMutex mutex; // like a static: no service yet
    hostServices.globalFunc = test::FakeHost::global();
    ASSERT_EQ(getCallbacks(), nullptr);
    EXPECT_EQ(host.mutexesCreated, 0);
    {
        LWPMutexGuard guard(&mutex);
        EXPECT_EQ(host.mutexesCreated, 1);
        EXPECT_NE(mutex.id(), nullptr);
    }
    EXPECT_EQ(host.lockIndexes, std::vector<int>{0});
    EXPECT_EQ(host.unlocks, 1);
}

TEST(LWPMutex, GuardReleasesTheLockWhenAnExceptionLeaves) {
    test::FakeHost host;
    hostServices.globalFunc = test::FakeHost::global();
    ASSERT_EQ(getCallbacks(), nullptr);
    LWPMutex mutex; // service present: created at once
    EXPECT_EQ(host.mutexesCreated, 1);
    EXPECT_THROW(
        {
            LWPMutexGuard guard(&mutex);
            throw PluginException("HardStack Full!");
        },
        PluginException);
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(host.unlocks, 1);
}

} // namespace
} // namespace varnix
