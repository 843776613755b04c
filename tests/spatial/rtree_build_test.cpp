#include "spatial/rtree.h"

#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace varnix {
namespace {

using test::BoxElement;
using test::BoxKind;

TEST(RTreeLayoutTest, IndexingTable) {
    struct Row {
        std::int32_t n, internal, slots, emptySlots;
        int depth;
    };
    const Row rows[] = {
        {0, 0, 2, 2, 1},    {1, 0, 2, 1, 1},     {2, 0, 2, 0, 1},    {3, 2, 4, 1, 2},
        {4, 2, 4, 0, 2},    {5, 6, 8, 3, 3},     {6, 6, 8, 2, 3},    {7, 6, 8, 1, 3},
        {8, 6, 8, 0, 3},    {9, 14, 16, 7, 4},   {10, 14, 16, 6, 4}, {11, 14, 16, 5, 4},
        {12, 14, 16, 4, 4}, {13, 14, 16, 3, 4},  {14, 14, 16, 2, 4}, {15, 14, 16, 1, 4},
        {16, 14, 16, 0, 4}, {17, 30, 32, 15, 5},
    };
    std::mt19937 rng(17);
    for (const Row& row : rows) {
        EXPECT_EQ(rtreeInternalCount(row.n), row.internal) << "n = " << row.n;
        EXPECT_EQ(rtreeSlotCount(row.n), row.slots) << "n = " << row.n;
        EXPECT_EQ(rtreeSlotCount(row.n) - row.n, row.emptySlots) << "n = " << row.n;

        RTree<BoxKind> tree(test::randomBoxes(rng, row.n, 10, 2));
        const RTreeStatistics s = tree.statistics();
        EXPECT_EQ(s.internalCount, row.internal) << "n = " << row.n;
        EXPECT_EQ(s.slotCount, row.slots) << "n = " << row.n;
        EXPECT_EQ(s.depth, row.depth) << "n = " << row.n;
        EXPECT_EQ(tree.elementCount(), row.n);
    }
    // Parent and children are inverse: the children of j are 2j+2 and 2j+3; the root is -1.
    for (std::int32_t j = -1; j < 100; ++j) {
        EXPECT_EQ(rtreeParent(rtreeFirstChild(j)), j);
        EXPECT_EQ(rtreeParent(rtreeFirstChild(j) + 1), j);
    }
}

// Checks the split rule level by level, and that every node box is the union of its children.
void expectValidTree(const RTree<BoxKind>& tree) {
    const std::int32_t n = tree.elementCount();
    const auto& e = tree.elements();
    int axis = 0;
    for (std::int32_t block = rtreeTopBlock(n); n >= 3 && block > 2; block /= 2) {
        for (std::int32_t start = 0; start < n; start += block) {
            const std::int32_t end = std::min(start + block, n), mid = start + block / 2;
            if (end <= mid) continue;
            float lowMax = -std::numeric_limits<float>::infinity();
            float highMin = std::numeric_limits<float>::infinity();
            for (std::int32_t i = start; i < mid; ++i)
                lowMax = std::max(lowMax, e[i].box.min[axis]);
            for (std::int32_t i = mid; i < end; ++i)
                highMin = std::min(highMin, e[i].box.min[axis]);
            ASSERT_LE(lowMax, highMin) << "n " << n << " block " << block << " at " << start;
        }
        axis = (axis + 1) % 3;
    }

    const std::int32_t internal = tree.internalCount();
    const auto childBox = [&](std::int32_t c) {
        if (c < internal) return tree.nodeBox(c);
        return c - internal < n ? e[c - internal].box : Box{};
    };
    for (std::int32_t j = 0; j < internal; ++j) {
        const Box expected = united(childBox(2 * j + 2), childBox(2 * j + 3));
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(tree.nodeBox(j).component(i), expected.component(i));
    }
    Box all;
    for (const BoxElement& element : e)
        unite(all, element.box);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tree.bound(i), all.component(i));
}

TEST(RTreeBuildTest, SplitRuleAndBoxesHoldForSortedAndSelectedBlocks) {
    std::mt19937 rng(4711);
    for (int n : {0, 1, 2, 3, 5, 17, 127, 128, 129, 300, 1000, 4099}) {
        RTree<BoxKind> tree(test::randomBoxes(rng, n, 100, 5));
        expectValidTree(tree);
        // Every element is still there, once.
        std::vector<int> ids;
        for (const BoxElement& e : tree.elements())
            ids.push_back(e.id);
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(ids[i], i);
    }
}

TEST(RTreeBuildTest, ManyEqualKeysAndNaNKeys) {
    std::vector<BoxElement> same;
    for (int i = 0; i < 2000; ++i)
        same.push_back({test::makeBox(1, 1, 1, 2, 2, 2), i});
    RTree<BoxKind> tree(std::move(same));
    expectValidTree(tree);

    // A NaN key must not upset the selection (it sorts last); the build still terminates and keeps
    // every element.
    std::mt19937 rng(3);
    auto boxes = test::randomBoxes(rng, 600, 10, 1);
    for (int i = 0; i < 600; i += 7)
        boxes[i].box.min[i % 3] = std::numeric_limits<float>::quiet_NaN();
    RTree<BoxKind> withNaN(std::move(boxes));
    EXPECT_EQ(withNaN.elementCount(), 600);
}

TEST(RTreeBuildTest, TakesOverTheCallersElements) {
    std::mt19937 rng(5);
    auto boxes = test::randomBoxes(rng, 10, 10, 1);
    RTree<BoxKind> tree;
    EXPECT_TRUE(Box(tree.rootBox()).empty());
    tree.build(std::move(boxes));
    EXPECT_TRUE(boxes.empty()); // NOLINT(bugprone-use-after-move): the contract says so
    EXPECT_EQ(tree.elementCount(), 10);

    Box out;
    tree.bounds(out);
    EXPECT_FALSE(out.empty());
}

TEST(RTreeBuildTest, ElementScreeningBoxesContainTheElementBoxWithAMargin) {
    EXPECT_TRUE(rtreeElementBox(Box{}).empty());
    for (const Box& box : {test::makeBox(1, 2, 3, 4, 5, 6), test::makeBox(-1e4f, 0, 0, -1e4f, 1, 0),
                           test::makeBox(0, 0, 0, 0, 0, 0)}) {
        const Box padded = rtreeElementBox(box);
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(padded.min[a], box.min[a]);
            EXPECT_GE(padded.max[a], box.max[a]);
        }
    }
    // A flat box (a polygon in the plane z = 0) gets a real thickness.
    const Box flat = rtreeElementBox(test::makeBox(0, 0, 0, 2, 2, 0));
    EXPECT_LT(flat.min[2], 0.0f);
    EXPECT_GT(flat.max[2], 0.0f);
}

} // namespace
} // namespace varnix
