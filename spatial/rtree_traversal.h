// The three traversals of the implicit R-tree: collect and any (stackless walks) and nearest (front
// to back with a fixed stack). They read a built tree through RTreeView and keep all their state on
// the calling thread's stack: no allocation, no locking, safe to run concurrently.
#pragma once

#include "spatial/ray_box.h"
#include "spatial/ray_box_wide.h"
#include "spatial/rtree_element_kind.h"
#include "spatial/rtree_layout.h"
#include "spatial/rtree_statistics.h"

#include <cassert>
#include <cstdint>

namespace varnix {

// A built tree as the traversals read it (see rtree_layout.h for the indexing).
template <RTreeElementKind K> struct RTreeView {
    const K* kind;
    const typename K::Element* elements;
    // Sibling boxes side by side (rtree.h): the screening boxes of slots 2i and 2i+1 (see
    // rtreeElementBox), and the boxes of nodes 2i and 2i+1.
    const BoxPair* elementPairs;
    std::int32_t elementCount;
    const BoxPair* nodePairs;
    std::int32_t internalCount;
};

namespace detail {

// The slabs of the screening boxes of the element pair that starts at slot `slot` (even). Element
// steps cost far more than a box test (an instance transforms the ray and searches its geometry;
// a polygon follows three pointers to its corners), and the box of a leaf pair's parent is often
// hit while one or both elements are missed, so every element is screened by its own box first:
// both boxes in one test, each checked against the far distance of the moment its step would run.
template <RTreeElementKind K, class Ray>
PairSlabs rtreeElementSlabs(const RTreeView<K>& tree, std::int32_t slot, const Ray& ray) {
    PairSlabs slabs;
    rayPairSlabs(tree.elementPairs[slot / 2], ray.origin, ray.direction, ray.inverseDirection,
                 slabs);
    return slabs;
}

// Asks the cache for what a node pushed on the nearest traversal's stack will read when it is
// popped: its children's boxes, or its element slots' boxes. Only a hint; never faults.
template <RTreeElementKind K>
void rtreePrefetchChildren(const RTreeView<K>& tree, std::int32_t node) {
    const std::int32_t c = rtreeFirstChild(node);
    const bool leaves = c >= tree.internalCount;
    const BoxPair* pair =
        leaves ? tree.elementPairs + (c - tree.internalCount) / 2 : tree.nodePairs + c / 2;
    // The pair may straddle two cache lines.
    const auto first = reinterpret_cast<std::uintptr_t>(pair);
    __builtin_prefetch(pair);
    __builtin_prefetch(reinterpret_cast<const void*>(first + sizeof(BoxPair) - 1));
    // And the elements themselves, which rtreePrefetchElements reads.
    if (leaves) __builtin_prefetch(tree.elements + (c - tree.internalCount));
}

// An element kind whose elements live elsewhere in memory (owned objects) says how to fetch them.
template <class K>
concept RTreePrefetchingKind = requires(const K& kind, const typename K::Element& e) {
    kind.prefetch(e);
};

// Asks the cache for the elements of the slot pair at `slot` before their screening: an element
// step that reaches into an object of its own would otherwise wait for memory on its first read.
template <RTreeElementKind K>
void rtreePrefetchElements(const RTreeView<K>& tree, std::int32_t slot) {
    if constexpr (RTreePrefetchingKind<K>) {
        tree.kind->prefetch(tree.elements[slot]);
        if (slot + 1 < tree.elementCount) tree.kind->prefetch(tree.elements[slot + 1]);
    }
}

// Visits, in depth-first order, every element slot pair whose ancestors' boxes all meet the ray
// (the root's box is the caller's business) and runs `step` on each existing element; stops and
// returns true as soon as a step returns true. The far distance is never changed.
template <RTreeElementKind K, class Counts, class Step>
bool rtreeWalk(const RTreeView<K>& tree, const typename K::Ray& ray, Counts& counts, Step&& step) {
    const std::int32_t internalCount = tree.internalCount;
    // Siblings are tested as a pair when the walk reaches the first of them; the second one's
    // answer waits in bit `depth` until the walk comes back to it (the subtree in between only
    // writes deeper bits). The far distance never changes, so the answer is the one a test at
    // that moment would give.
    std::uint64_t secondChildHit = 0;
    int depth = 0; // of node n; nodes 0 and 1 are at depth 0
    std::int32_t n = 0;
    for (;;) {
        bool descended = true;
        while (n < internalCount) {
            bool hit;
            if ((n & 1) == 0) {
                double entry[2];
                const int hits = rayHitsBoxPair(tree.nodePairs[n / 2], ray.origin, ray.direction,
                                                ray.inverseDirection, ray.farDistance, entry);
                hit = (hits & 1) != 0;
                const std::uint64_t bit = std::uint64_t{1} << depth;
                secondChildHit = (hits & 2) != 0 ? secondChildHit | bit : secondChildHit & ~bit;
            } else {
                hit = ((secondChildHit >> depth) & 1) != 0;
            }
            counts.boxTested(hit);
            if (!hit) {
                descended = false;
                break;
            }
            n = rtreeFirstChild(n);
            ++depth;
        }
        if (descended) {
            // n is the first of a pair of element slots.
            // (Only an empty tree reaches a pair of empty slots: every other one lies under a
            // node whose box is empty, which no ray hits.)
            const std::int32_t slot = n - internalCount;
            if (slot < tree.elementCount) {
                rtreePrefetchElements(tree, slot);
                const int screened = pairHits(rtreeElementSlabs(tree, slot, ray), ray.farDistance);
                for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
                    const bool hit = (screened >> (s - slot)) & 1;
                    counts.boxTested(hit);
                    if (!hit) continue;
                    counts.elementStep();
                    if (step(tree.elements[s])) return true;
                }
            }
            n = rtreeParent(n);
            --depth;
            if (n == -1) return false;
        }
        // Next: climb while n is a second child, then go to the sibling.
        while (n & 1) {
            n = rtreeParent(n);
            --depth;
            if (n == -1) return false;
        }
        ++n;
    }
}

} // namespace detail

// Appends every accepted hit of every element whose ancestors meet the ray to `list`.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
void rtreeCollectHits(const RTreeView<K>& tree, typename K::HitList& list,
                      const typename K::Ray& ray, Counts counts = {}) {
    detail::rtreeWalk(tree, ray, counts, [&](const typename K::Element& e) {
        tree.kind->elementCollect(e, list, ray);
        return false;
    });
}

// True at the first element that reports an accepted hit.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
bool rtreeAnyHit(const RTreeView<K>& tree, const typename K::Ray& ray, Counts counts = {}) {
    return detail::rtreeWalk(tree, ray, counts, [&](const typename K::Element& e) {
        return tree.kind->elementAny(e, ray);
    });
}

// Front to back: nodes are popped nearest entry first (on equal entry distances the second child
// first), and a node whose entry is not below the nearest hit found so far is dropped. Works on a
// copy of the ray whose far distance shrinks to each accepted hit; the caller's ray is unchanged.
// Returns true when a hit was found; `hit` then holds the nearest one.
//
// With wideBoxTests, a node whose children's boxes were not tested ahead tests its four
// grandchildren too, in one go, and leaves their slabs beside the children on the stack: when a
// child is popped, its children's hits are the far check of that moment on those slabs, which is
// exactly the test it would have run then. Visiting order, tie-breaking and answers are the same
// either way.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
bool rtreeNearestHit(const RTreeView<K>& tree, const typename K::Ray& ray, typename K::Hit& hit,
                     Counts counts = {}) {
    struct Entry {
        std::int32_t node;
        float entry;
    };
    static_assert(sizeof(Entry) == 8);

    typename K::Ray copy = ray;
    bool found = false;
    const std::int32_t internalCount = tree.internalCount;
    const bool wide = wideBoxTests;

    // One slot beyond the deepest stack: a push writes both children and then counts those hit.
    constexpr int slots = rtreeNearestStackCapacity + 1;
    Entry stack[slots];
    PairSlabs ahead[slots]; // the slabs of the children of the node in the same slot ...
    bool tested[slots];     // ... when that node's parent tested them ahead
    int size = 0;
    stack[0] = Entry{-1, 0.0f}; // the root: its box was tested by the caller
    tested[0] = false;
    size = 1;
    while (size > 0) {
        --size;
        const Entry top = stack[size];
        if (!(top.entry < copy.farDistance)) continue;
        const std::int32_t c = rtreeFirstChild(top.node);
        if (c < internalCount) {
            const bool testedAhead = tested[size];
            // Read in place: a copy would wait on the stores of the test ahead.
            PairSlabs fresh;
            const PairSlabs& slabs = testedAhead ? ahead[size] : fresh;
            if (!testedAhead)
                rayPairSlabs(tree.nodePairs[c / 2], copy.origin, copy.direction,
                             copy.inverseDirection, fresh);
            const int hits = pairHits(slabs, copy.farDistance);
            counts.boxTested(hits & 1);
            counts.boxTested((hits >> 1) & 1);
            if (hits == 0) continue;

            // The nearer child goes on top; on equal entries the second child.
            const float entry0 = static_cast<float>(slabs.entry[0]);
            const float entry1 = static_cast<float>(slabs.entry[1]);
            const int lower = hits == 3 && entry0 < entry1 ? 1 : 0;
            const int upper = 1 - lower;
            // Cannot fail: the stack holds one entry per level and rtree_layout.h bounds the
            // depth; an overflow would mean a corrupted tree.
            assert(size + 2 <= slots);
            const int lowerSlot = size;
            stack[size] = Entry{c + lower, lower ? entry1 : entry0};
            size += (hits >> lower) & 1;
            const int upperSlot = size;
            stack[size] = Entry{c + upper, upper ? entry1 : entry0};
            size += (hits >> upper) & 1;
            counts.stackDepth(size);

            const std::int32_t g = rtreeFirstChild(c);
            if (wide && !testedAhead && g < internalCount) {
                // Straight into the slots of the children that were pushed (a child that was
                // not pushed may share its slot with the other one: its slabs go elsewhere).
                PairSlabs unused;
                PairSlabs* grandchildren[2];
                grandchildren[lower] = &ahead[lowerSlot];
                grandchildren[upper] = &ahead[upperSlot];
                for (int k = 0; k < 2; ++k)
                    if (((hits >> k) & 1) == 0) grandchildren[k] = &unused;
                rayQuadSlabs(tree.nodePairs + g / 2, copy.origin, copy.direction,
                             copy.inverseDirection, *grandchildren[0], *grandchildren[1]);
                tested[lowerSlot] = tested[upperSlot] = true;
                // What the grandchildren that can be hit will test when they are popped, and the
                // elements below them (the pointer to an owned element is a read of its own). An
                // empty grandchild may lie over slots past the last element: it is left alone.
                for (int k = 0; k < 4; ++k) {
                    const bool reachable = ((hits >> (k / 2)) & 1) != 0 &&
                                           ((grandchildren[k / 2]->missed >> (k % 2)) & 1) == 0;
                    if (reachable) detail::rtreePrefetchChildren(tree, g + k);
                }
            } else {
                tested[lowerSlot] = tested[upperSlot] = false;
                if (hits & 1) detail::rtreePrefetchChildren(tree, c);
                if (hits & 2) detail::rtreePrefetchChildren(tree, c + 1);
            }
        } else {
            const std::int32_t slot = c - internalCount;
            if (slot >= tree.elementCount) continue; // the root of an empty tree
            detail::rtreePrefetchElements(tree, slot);
            const PairSlabs slabs = detail::rtreeElementSlabs(tree, slot, copy);
            for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
                // The far distance of this moment: the first element's hit shortens it.
                const bool screened = (pairHits(slabs, copy.farDistance) >> (s - slot)) & 1;
                counts.boxTested(screened);
                if (!screened) continue;
                counts.elementStep();
                if (tree.kind->elementNearest(tree.elements[s], copy, hit)) {
                    found = true;
                    copy.farDistance = tree.kind->hitDistance(hit);
                }
            }
        }
    }
    return found;
}

} // namespace varnix
