#include "spatial/hard_stack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace varnix {
namespace {

TEST(HardStackTest, HoldsCapacityItemsAndRefusesTheNextLoudly) {
    HardStack<int> stack;
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.top(), -1);
    for (int i = 0; i < hardStackCapacity; ++i)
        stack.push(i);
    EXPECT_EQ(stack.size(), 64);
    EXPECT_EQ(stack.back(), 63);

    try {
        stack.push(64);
        FAIL() << "the 65th push must fail";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "HardStack Full!");
    }
    // The failed push leaves the stack as it was, so it still pops cleanly.
    EXPECT_EQ(stack.size(), 64);
    EXPECT_EQ(stack.back(), 63);
    stack.pop();
    EXPECT_EQ(stack.back(), 62);
    stack.push(7);
    EXPECT_EQ(stack.back(), 7);
}

TEST(HardStackTest, EqualityComparesHeldItemsOnly) {
    HardStack<int> a, b;
    a.push(1);
    a.push(2);
    a.pop(); // leaves a stale 2 above the top
    b.push(1);
    EXPECT_TRUE(a == b);
    b.push(3);
    EXPECT_FALSE(a == b);
}

} // namespace
} // namespace varnix
