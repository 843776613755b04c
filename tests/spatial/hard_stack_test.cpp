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

TEST(HardStackTest, CopiesAreIndependentAndEqual) {
    HardStack<int> a;
    for (int i = 0; i < 5; ++i)
        a.push(10 * i);
    HardStack<int> b = a;
    EXPECT_TRUE(a == b);
    b.pop();
    b.push(99);
    EXPECT_EQ(a.back(), 40) << "the copy has its own items";
    HardStack<int> c;
    c.push(1);
    c = b;
    EXPECT_TRUE(c == b);
    EXPECT_EQ(c.size(), 5);
    EXPECT_EQ(c.back(), 99);
}

} // namespace
} // namespace varnix
