// The three traversals of the implicit R-tree: collect and any (depth-first walks) and nearest
// (front to back with a fixed stack), each in a pair-by-pair form and, for CPUs with AVX2, a
// four-wide form (rtree_wide_traversal.h) that visits the same nodes in the same order. They read
// a built tree through RTreeView and keep all their state on the calling thread's stack: no
// allocation, no locking, safe to run concurrently.
#pragma once

#include "spatial/ray_box.h"
#include "spatial/ray_box_wide.h"
#include "spatial/rtree_element_kind.h"
#include "spatial/rtree_layout.h"
#include "spatial/rtree_statistics.h"
#include "spatial/rtree_view.h"
#include "spatial/rtree_wide_traversal.h"

#include <cassert>
#include <cstdint>

namespace varnix {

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

// Asks the cache for what a node pushed on the pair-by-pair nearest traversal's stack will read
// when it is popped: its children's boxes, or its element slots' boxes. Only a hint; never faults.
template <RTreeElementKind K>
void rtreePrefetchChildren(const RTreeView<K>& tree, std::int32_t node) {
    const std::int32_t c = rtreeFirstChild(node);
    if (c < tree.internalCount) {
        // Two siblings' bounds are spread over their whole quad: its two cache lines.
        const char* quad = reinterpret_cast<const char*>(tree.nodeQuads + rtreeNodeQuad(c));
        __builtin_prefetch(quad);
        __builtin_prefetch(quad + 64);
        return;
    }
    const BoxPair* pair = tree.elementPairs + (c - tree.internalCount) / 2;
    // The pair may straddle two cache lines.
    const auto first = reinterpret_cast<std::uintptr_t>(pair);
    __builtin_prefetch(pair);
    __builtin_prefetch(reinterpret_cast<const void*>(first + sizeof(BoxPair) - 1));
    // And the elements themselves, which rtreePrefetchElements reads.
    __builtin_prefetch(tree.elements + (c - tree.internalCount));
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

// The element step of the any and collect walks for the slot pair that starts at `slot`: each
// existing element screened by its own box, then `step`; true as soon as a step returns true.
template <RTreeElementKind K, class Counts, class Step>
bool rtreeWalkLeafPair(const RTreeView<K>& tree, std::int32_t slot, const typename K::Ray& ray,
                       Counts& counts, Step& step) {
    rtreePrefetchElements(tree, slot);
    const int screened = pairHits(rtreeElementSlabs(tree, slot, ray), ray.farDistance);
    for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
        const bool hit = (screened >> (s - slot)) & 1;
        counts.boxTested(hit);
        if (!hit) continue;
        counts.elementStep();
        if (step(tree.elements[s])) return true;
    }
    return false;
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
                const int hits = rayHitsBoxPair(tree.siblings(n), ray.origin, ray.direction,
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
            if (slot < tree.elementCount && rtreeWalkLeafPair(tree, slot, ray, counts, step))
                return true;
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

// The element step of the nearest traversal for the slot pair that starts at `slot`: each existing
// element screened by its own box with the far distance of the moment (the first element's hit
// shortens it), then asked for its nearest hit. True when an element shortened the ray.
template <RTreeElementKind K, class Counts>
bool rtreeNearestLeafPair(const RTreeView<K>& tree, std::int32_t slot, typename K::Ray& copy,
                          typename K::Hit& hit, Counts& counts) {
    rtreePrefetchElements(tree, slot);
    const PairSlabs slabs = rtreeElementSlabs(tree, slot, copy);
    bool found = false;
    for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
        const bool screened = (pairHits(slabs, copy.farDistance) >> (s - slot)) & 1;
        counts.boxTested(screened);
        if (!screened) continue;
        counts.elementStep();
        if (tree.kind->elementNearest(tree.elements[s], copy, hit)) {
            found = true;
            copy.farDistance = tree.kind->hitDistance(hit);
        }
    }
    return found;
}

// The pair-by-pair form: pop the top entry, drop it unless its entry is below the far distance,
// test its children's boxes and push those hit, the nearer one on top.
template <RTreeElementKind K, class Counts>
bool rtreeNearestPairs(const RTreeView<K>& tree, typename K::Ray& copy, typename K::Hit& hit,
                       Counts& counts) {
    struct Entry {
        std::int32_t node;
        float entry;
    };
    static_assert(sizeof(Entry) == 8);
    const std::int32_t internalCount = tree.internalCount;

    // One slot beyond the deepest stack: a push writes both children and then counts those hit.
    constexpr int slots = rtreeNearestStackCapacity + 1;
    Entry stack[slots];
    int size = 0;
    stack[size++] = Entry{-1, 0.0f}; // the root: its box was tested by the caller
    bool found = false;
    while (size > 0) {
        const Entry top = stack[--size];
        if (!(top.entry < copy.farDistance)) continue;
        const std::int32_t c = rtreeFirstChild(top.node);
        if (c >= internalCount) {
            const std::int32_t slot = c - internalCount;
            // (Only the root of an empty tree has no element below it.)
            if (slot < tree.elementCount && rtreeNearestLeafPair(tree, slot, copy, hit, counts))
                found = true;
            continue;
        }
        PairSlabs slabs;
        rayPairSlabs(tree.siblings(c), copy.origin, copy.direction, copy.inverseDirection, slabs);
        const int hits = pairHits(slabs, copy.farDistance);
        counts.boxTested(hits & 1);
        counts.boxTested((hits >> 1) & 1);
        if (hits == 0) continue;

        // The nearer child goes on top; on equal entries the second child.
        const float entry0 = static_cast<float>(slabs.entry[0]);
        const float entry1 = static_cast<float>(slabs.entry[1]);
        const int lower = hits == 3 && entry0 < entry1 ? 1 : 0;
        const int upper = 1 - lower;
        // Cannot fail: the stack holds one entry per level and rtree_layout.h bounds the depth;
        // an overflow would mean a corrupted tree.
        assert(size + 2 <= slots);
        stack[size] = Entry{c + lower, lower ? entry1 : entry0};
        size += (hits >> lower) & 1;
        stack[size] = Entry{c + upper, upper ? entry1 : entry0};
        size += (hits >> upper) & 1;
        counts.stackDepth(size);
        if (hits & 1) rtreePrefetchChildren(tree, c);
        if (hits & 2) rtreePrefetchChildren(tree, c + 1);
    }
    return found;
}

// rtreeWalk in its four-wide form (CPUs with AVX2): the same elements in the same order.
template <RTreeElementKind K, class Counts, class Step>
bool rtreeWalkWide(const RTreeView<K>& tree, const typename K::Ray& ray, Counts& counts,
                   Step&& step) {
    return rtreeWideTraversal<false>(tree, ray, counts,
                                     [&](std::int32_t slot, const typename K::Ray& r) {
                                         return rtreeWalkLeafPair(tree, slot, r, counts, step);
                                     });
}

} // namespace detail

// Appends every accepted hit of every element whose ancestors meet the ray to `list`.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
void rtreeCollectHits(const RTreeView<K>& tree, typename K::HitList& list,
                      const typename K::Ray& ray, Counts counts = {}) {
    const auto step = [&](const typename K::Element& e) {
        tree.kind->elementCollect(e, list, ray);
        return false;
    };
    if (wideBoxTests)
        detail::rtreeWalkWide(tree, ray, counts, step);
    else
        detail::rtreeWalk(tree, ray, counts, step);
}

// True at the first element that reports an accepted hit.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
bool rtreeAnyHit(const RTreeView<K>& tree, const typename K::Ray& ray, Counts counts = {}) {
    const auto step = [&](const typename K::Element& e) { return tree.kind->elementAny(e, ray); };
    return wideBoxTests ? detail::rtreeWalkWide(tree, ray, counts, step)
                        : detail::rtreeWalk(tree, ray, counts, step);
}

// Front to back: nodes are popped nearest entry first (on equal entry distances the second child
// first), and a node whose entry is not below the nearest hit found so far is dropped. Works on a
// copy of the ray whose far distance shrinks to each accepted hit; the caller's ray is unchanged.
// Returns true when a hit was found; `hit` then holds the nearest one. With wideBoxTests it runs
// the four-wide form (rtree_wide_traversal.h), which visits the same nodes in the same order.
template <RTreeElementKind K, class Counts = NoTraversalCounts>
bool rtreeNearestHit(const RTreeView<K>& tree, const typename K::Ray& ray, typename K::Hit& hit,
                     Counts counts = {}) {
    typename K::Ray copy = ray;
    if (!wideBoxTests) return detail::rtreeNearestPairs(tree, copy, hit, counts);
    return detail::rtreeWideTraversal<true>(
        tree, copy, counts, [&](std::int32_t slot, typename K::Ray& shortened) {
            return detail::rtreeNearestLeafPair(tree, slot, shortened, hit, counts);
        });
}

} // namespace varnix
