// The R-tree build, independent of the element kind: the split rule over compact key records and
// the bottom-up box fill. RTree::build (rtree.h) wraps them for each element kind.
#pragma once

#include "spatial/box.h"
#include "spatial/rtree_layout.h"

#include <cstdint>
#include <limits>

namespace varnix {

// One element as the split sees it: its keys on the three axes and its position in the caller's
// array. NaN keys must have been replaced (rtreeSplitKey) so that keys are totally ordered.
struct RTreeSplitRecord {
    float key[3];
    std::uint32_t index;
};

// A key as the split compares it: NaN sorts after every number.
inline float rtreeSplitKey(float key) {
    return key != key ? std::numeric_limits<float>::infinity() : key;
}

// Blocks shorter than this are sorted completely; longer ones are split by quickselect.
inline constexpr std::int32_t rtreeFullSortLimit = 128;
// Quickselect finishes runs of this many records or fewer with insertion sort.
inline constexpr std::int32_t rtreeInsertionSortRun = 16;

// Rearranges records[0 .. n) for the implicit layout. With B the smallest power of two not below
// n (at least 4) and the axis starting at x: for every block of B records from the start, the first
// B/2 get keys on the current axis not greater than any key in the rest of the block (a block of
// B/2 records or fewer is left as it is); then B halves and the axis advances x, y, z, x, ... while
// B > 2. Does nothing for n < 3. Single-threaded, no allocation.
void rtreeArrange(RTreeSplitRecord* records, std::int32_t n);

// The first internal node whose children are element slots: nodes from here to internalCount - 1
// unite the boxes of the element slots 2j+2-I and 2j+3-I (those below the element count).
constexpr std::int32_t rtreeFirstLeafParent(std::int32_t internalCount) {
    return internalCount / 2 - 1;
}

// Given the boxes of the nodes from rtreeFirstLeafParent on (node j in its quad, rtreeNodeQuad),
// fills the nodes above them bottom-up (node j unites nodes 2j+2 and 2j+3) and returns the root
// box: the union of nodes 0 and 1. Not for internalCount 0 (the root box is then the union of
// the at most two elements).
Box rtreeFillUpperBoxes(BoxQuad* nodeQuads, std::int32_t internalCount);

// Box of internal node j, and writing it.
inline Box rtreeNodeBox(const BoxQuad* nodeQuads, std::int32_t j) {
    return boxOf(nodeQuads[rtreeNodeQuad(j)], rtreeNodeLane(j));
}
inline void rtreeSetNodeBox(BoxQuad* nodeQuads, std::int32_t j, const Box& box) {
    setBoxOf(nodeQuads[rtreeNodeQuad(j)], rtreeNodeLane(j), box);
}

// The box by which the traversals screen one element before its step: the element's box grown by
// a millionth of its coordinates plus a hundred-thousandth of its largest side on every face. An
// element's own test rounds differently from the box test (a polygon's plane distance, an
// instance's ray in its local space), so a tight box could turn away a hit that lies exactly on
// its face; the margin keeps the screen from ever deciding a hit. An empty box stays empty.
Box rtreeElementBox(const Box& box);

} // namespace varnix
