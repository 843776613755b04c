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

// Handles are checked without a lock; a destroyed group's storage is handed out again, and the
// host refuses more live groups than it has slots for instead of growing under a reader.
TEST_F(MutexGroupsTest, GroupsAreReusedAndTheirNumberIsBounded) {
    std::vector<LWMutexID> groups;
    for (std::size_t i = 0; i < MutexGroups::kMaxLiveGroups; ++i) {
        groups.push_back(mt->create());
        ASSERT_NE(groups.back(), nullptr);
    }
    EXPECT_EQ(mt->create(), nullptr);
    EXPECT_EQ(host.mutexGroups().liveGroups(), MutexGroups::kMaxLiveGroups);
    mt->destroy(groups[5]);
    EXPECT_EQ(mt->lock(groups[5], 0), 0);
    LWMutexID again = mt->create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mt->lock(again, 0), 1);
    EXPECT_EQ(mt->unlock(again, 0), 1);
    EXPECT_EQ(mt->lock(groups[6], 2), 1); // the others are untouched
    EXPECT_EQ(mt->unlock(groups[6], 2), 1);
    for (LWMutexID g : groups)
        mt->destroy(g);
    mt->destroy(again);
    EXPECT_EQ(host.mutexGroups().liveGroups(), 0u);
}

} // namespace
} // namespace refhost
