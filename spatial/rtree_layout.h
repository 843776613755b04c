// Index arithmetic of the implicit R-tree: a complete binary tree stored without pointers.
//
// The root has no index of its own (call it -1); the children of node j are 2j+2 and 2j+3, so the
// root's children are 0 and 1. The first I indexes name internal nodes, which carry a box each;
// an index c >= I names the element slot c - I. There are I + 2 slots, a power of two; slots at or
// beyond the element count are empty and skipped. The parent of c is c/2 - 1 (C++ division).
#pragma once

#include <cstdint>

namespace varnix {

// Largest element count a tree accepts: its slot count 2^30 still fits the int32 indexes (the next
// power of two would not), and its depth stays within the nearest traversal's stack.
inline constexpr std::int32_t rtreeMaxElements = std::int32_t{1} << 30;
// Depth (levels below the root, the leaf level included) of the largest tree.
inline constexpr int rtreeMaxDepth = 30;
// Capacity of the front-to-back traversal's stack of (node, entry distance) pairs. The stack
// holds at most one entry per level of depth (the sibling left behind on each level of the
// descent), so a tree of the largest size cannot overflow it.
inline constexpr int rtreeNearestStackCapacity = 32;
static_assert(rtreeNearestStackCapacity >= rtreeMaxDepth,
              "the nearest traversal's stack must hold one entry per level of the deepest tree");

// The smallest power of two not below n, at least 4 (the block size the build starts from).
constexpr std::int32_t rtreeTopBlock(std::int32_t n) {
    std::int32_t b = 4;
    while (b < n)
        b <<= 1;
    return b;
}

// Number of internal nodes I for n elements: 0 when n <= 2, else 2^k - 2 with 2^k the smallest
// power of two not below n. n must not exceed rtreeMaxElements.
constexpr std::int32_t rtreeInternalCount(std::int32_t n) {
    return n <= 2 ? 0 : rtreeTopBlock(n) - 2;
}

// Number of element slots (I + 2, a power of two, at least 2).
constexpr std::int32_t rtreeSlotCount(std::int32_t n) {
    return rtreeInternalCount(n) + 2;
}

// Levels below the root down to the elements: 1 for up to two elements, k for 2^k slots.
constexpr int rtreeDepth(std::int32_t n) {
    int depth = 1;
    for (std::int32_t slots = rtreeSlotCount(n); slots > 2; slots >>= 1)
        ++depth;
    return depth;
}

// First child of node j (j = -1 for the root); the second is one more.
constexpr std::int32_t rtreeFirstChild(std::int32_t j) {
    return 2 * j + 2;
}

// Parent of node or slot index c (-1 for the root's children 0 and 1).
constexpr std::int32_t rtreeParent(std::int32_t c) {
    return c / 2 - 1;
}

// Where internal node i (0 <= i < I) keeps its box: box (i + 2) % 4 of quad (i + 2) / 4 (see
// BoxQuad). So the four grandchildren 4j + 6 to 4j + 9 of node j fill quad j + 2, and the two
// children of a node are the boxes 0, 1 or 2, 3 of one quad. (Quad 0 holds nodes 0 and 1 as its
// boxes 2 and 3.)
constexpr std::int32_t rtreeNodeQuad(std::int32_t i) {
    return (i + 2) >> 2;
}
constexpr int rtreeNodeLane(std::int32_t i) {
    return (i + 2) & 3;
}
// Number of quads that hold the boxes of I internal nodes.
constexpr std::int32_t rtreeQuadCount(std::int32_t internalCount) {
    return internalCount == 0 ? 0 : rtreeNodeQuad(internalCount - 1) + 1;
}

static_assert(rtreeNodeQuad(rtreeFirstChild(rtreeFirstChild(5))) == 5 + 2 &&
              rtreeNodeLane(rtreeFirstChild(rtreeFirstChild(5))) == 0);
static_assert(rtreeNodeQuad(0) == 0 && rtreeNodeLane(0) == 2 && rtreeQuadCount(2) == 1 &&
              rtreeQuadCount(6) == 2 && rtreeQuadCount(14) == 4);
static_assert(rtreeInternalCount(3) == 2 && rtreeInternalCount(5) == 6 &&
              rtreeInternalCount(9) == 14);
static_assert(rtreeParent(rtreeFirstChild(-1)) == -1 && rtreeParent(rtreeFirstChild(5) + 1) == 5);
static_assert(rtreeDepth(rtreeMaxElements) == rtreeMaxDepth);

} // namespace varnix
