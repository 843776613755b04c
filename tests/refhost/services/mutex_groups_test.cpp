// "MultiThreading Utilities": real, recursive, per-index locks; bad handles answer 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "framework/host/lwglobsrv.h"
#include "refhost/services/mutex_groups.h"
#include "services_test_support.h"

namespace refhost {
namespace {

class MutexGroupsTest : public ::testing::Test {
protected:
    Scene scene;
    ServiceHost host{scene};
    const LWMTUtilFuncs* mt = test::service<LWMTUtilFuncs>(LWMTUTILFUNCS_GLOBAL);
};

TEST_F(MutexGroupsTest, LocksExcludeOtherThreads) {
    LWMutexID m = mt->create();
    ASSERT_NE(m, nullptr);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                mt->lock(m, 3);
                long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
                mt->unlock(m, 3);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8000);
    mt->destroy(m);
    EXPECT_EQ(host.mutexGroups().liveGroups(), 0u);
}

TEST_F(MutexGroupsTest, LocksAreRecursiveAndIndependentPerIndex) {
    LWMutexID m = mt->create();
    EXPECT_EQ(mt->lock(m, 0), 1);
    EXPECT_EQ(mt->lock(m, 0), 1);
    std::thread other([&] {
        EXPECT_EQ(mt->lock(m, 1), 1); // another index is free
        EXPECT_EQ(mt->unlock(m, 1), 1);
        EXPECT_EQ(mt->unlock(m, 0), 0); // not this thread's lock
    });
    other.join();
    EXPECT_EQ(mt->unlock(m, 0), 1);
    EXPECT_EQ(mt->unlock(m, 0), 1);
    EXPECT_EQ(mt->unlock(m, 0), 0); // no longer held
    mt->destroy(m);
}

TEST_F(MutexGroupsTest, BadHandlesAndIndicesAnswerZero) {
    LWMutexID m = mt->create();
    EXPECT_EQ(mt->lock(m, -1), 0);
    EXPECT_EQ(mt->lock(m, LWMT_MUTEX_COUNT), 0);
    EXPECT_EQ(mt->lock(nullptr, 0), 0);
    EXPECT_EQ(mt->unlock(nullptr, 0), 0);
    mt->destroy(m);
    EXPECT_EQ(mt->lock(m, 0), 0); // destroyed
    mt->destroy(m);               // twice: ignored
    mt->destroy(nullptr);
}

} // namespace
} // namespace refhost
