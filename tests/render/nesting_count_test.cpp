// The module-wide nesting count: one count over every thread, whichever slot holds a thread's
// raises, with "lower if above zero" never taking a unit that is not there.
#include "render/nesting_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace varnix {
namespace {

using Lift = NestingCount::Lift;

// Runs `body` on a thread of its own, which takes its own slot, and waits for it.
template <class Body> void onOtherThread(Body&& body) { std::thread(body).join(); }

TEST(NestingCount, OneCountOverEveryThread) {
    NestingCount count;
    std::latch raised(1), checked(1);
    std::thread holder([&] {
        count.raise();
        count.raise();
        raised.count_down();
        checked.wait();
        count.lower();
        count.lower();
    });
    raised.wait();
    EXPECT_EQ(count.value(), 2);
    EXPECT_TRUE(count.raised());
    checked.count_down();
    holder.join();
    EXPECT_EQ(count.value(), 0);
    EXPECT_FALSE(count.raised());
}

// A thread that raised lowers its own raise first; one that did not borrows another thread's,
// and while it holds it the count is zero for every thread, the one that raised included.
TEST(NestingCount, LoweringTakesOwnRaiseFirstThenBorrows) {
    NestingCount count;
    onOtherThread([&] {
        EXPECT_EQ(count.lowerIfRaised(), Lift::none);
        count.raise();
        const Lift lift = count.lowerIfRaised();
        EXPECT_EQ(lift, Lift::own);
        EXPECT_FALSE(count.raised());
        count.raiseAfter(lift);
        EXPECT_TRUE(count.raised());
        count.lower();
    });

    std::latch raised(1), borrowed(1), read(1), restored(1);
    bool raisedWhileBorrowed = true, raisedAfter = false;
    std::thread holder([&] {
        count.raise();
        raised.count_down();
        borrowed.wait();
        raisedWhileBorrowed = count.raised();
        read.count_down();
        restored.wait();
        raisedAfter = count.raised();
        count.lower();
    });
    raised.wait();
    onOtherThread([&] {
        const Lift lift = count.lowerIfRaised();
        EXPECT_EQ(lift, Lift::borrowed);
        EXPECT_EQ(count.value(), 0);
        EXPECT_EQ(count.lowerIfRaised(), Lift::none);
        borrowed.count_down();
        read.wait();
        count.raiseAfter(lift);
        restored.count_down();
    });
    holder.join();
    EXPECT_FALSE(raisedWhileBorrowed);
    EXPECT_TRUE(raisedAfter);
    EXPECT_EQ(count.value(), 0);
}

// Threads that each hold a raise lower it and raise it again while others borrow: the count
// never goes below zero nor above what is raised, and ends where it began. (A plain lowering
// may take the count below zero, as it would any counter; only "lower if above zero" must not.)
TEST(NestingCount, StaysExactUnderConcurrentChanges) {
    NestingCount count;
    constexpr int kHolders = 6, kBorrowers = 3, kRounds = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> outOfRange{0}, borrowedLifts{0}, ownLifts{0};
    // The holders lower their raise only once nobody borrows or reads any more.
    std::latch started(kHolders), finished(kHolders), stopped(kBorrowers + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kHolders; ++t)
        threads.emplace_back([&] {
            count.raise();
            started.count_down();
            started.wait();
            for (int i = 0; i < kRounds; ++i) {
                const Lift lift = count.lowerIfRaised();
                EXPECT_NE(lift, Lift::borrowed);
                if (lift == Lift::own) ++ownLifts;
                count.raiseAfter(lift);
            }
            finished.count_down();
            stopped.wait();
            count.lower();
        });
    for (int t = 0; t < kBorrowers; ++t)
        threads.emplace_back([&] {
            started.wait();
            while (!done.load()) {
                const Lift lift = count.lowerIfRaised();
                EXPECT_NE(lift, Lift::own);
                if (lift == Lift::borrowed) ++borrowedLifts;
                count.raiseAfter(lift);
            }
            stopped.count_down();
        });
    std::thread observer([&] {
        started.wait();
        while (!done.load()) {
            const int v = count.value();
            if (v < 0 || v > kHolders) ++outOfRange;
        }
        stopped.count_down();
    });
    finished.wait();
    done = true;
    for (auto& t : threads)
        t.join();
    observer.join();
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_GT(borrowedLifts.load(), 0);
    EXPECT_GT(ownLifts.load(), 0);
    EXPECT_EQ(count.value(), 0);
    EXPECT_FALSE(count.raised());
}

// More threads than the count has slots share one overflow slot, and still count exactly; a
// thread's slot is given back when it ends.
TEST(NestingCount, ThreadsBeyondTheSlotsShareOneExactly) {
    NestingCount count;
    constexpr int kThreads = 300;
    std::latch raised(kThreads), checked(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            count.raise();
            raised.count_down();
            checked.wait();
            const Lift lift = count.lowerIfRaised();
            EXPECT_NE(lift, Lift::none);
            count.raiseAfter(lift);
            count.lower();
        });
    raised.wait();
    EXPECT_EQ(count.value(), kThreads);
    checked.count_down();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(count.value(), 0);
    onOtherThread([&] {
        count.raise();
        EXPECT_EQ(count.value(), 1);
        count.lower();
    });
    EXPECT_FALSE(count.raised());
}

} // namespace
} // namespace varnix
