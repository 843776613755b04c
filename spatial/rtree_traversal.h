// The three traversals of the implicit R-tree: collect and any (stackless walks) and nearest (front
// to back with a fixed stack). They read a built tree through RTreeView and keep all their state on
// the calling thread's stack: no allocation, no locking, safe to run concurrently.
#pragma once

#include "spatial/ray_box.h"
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
    const Box* elementBoxes; // elementCount boxes, one per element (see rtreeElementBox)
    std::int32_t elementCount;
    const Box* nodeBoxes; // internalCount boxes
    std::int32_t internalCount;
};

namespace detail {

// True when the ray meets element slot s's own box. Element steps cost far more than a box test
// (an instance transforms the ray and searches its geometry; a polygon follows three pointers to
// its corners), and the box of a leaf pair's parent is often hit while one or both elements are
// missed, so every element is screened by its own box first.
template <RTreeElementKind K, class Ray, class Counts>
bool rtreeElementBoxHit(const RTreeView<K>& tree, std::int32_t s, const Ray& ray, Counts& counts) {
    double entry;
    const bool hit = rayHitsBox(tree.elementBoxes[s], ray.origin, ray.direction,
                                ray.inverseDirection, ray.farDistance, entry);
    counts.boxTested(hit);
    return hit;
}

// Asks the cache for what a node pushed on the nearest traversal's stack will read when it is
// popped: its children's boxes, or its element slots' boxes. Only a hint; never faults.
template <RTreeElementKind K>
void rtreePrefetchChildren(const RTreeView<K>& tree, std::int32_t node) {
    const std::int32_t c = rtreeFirstChild(node);
    const Box* boxes =
        c < tree.internalCount ? tree.nodeBoxes + c : tree.elementBoxes + (c - tree.internalCount);
    // The pair may straddle two cache lines. Its second box may be an empty slot past the end of
    // the element boxes, so the end address is formed as an integer, not by pointer arithmetic.
    const auto first = reinterpret_cast<std::uintptr_t>(boxes);
    __builtin_prefetch(boxes);
    __builtin_prefetch(reinterpret_cast<const void*>(first + 2 * sizeof(Box) - 1));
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
                const int hits = rayHitsBoxPair(tree.nodeBoxes + n, ray.origin, ray.direction,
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
            const std::int32_t slot = n - internalCount;
            for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
                if (!rtreeElementBoxHit(tree, s, ray, counts)) continue;
                counts.elementStep();
                if (step(tree.elements[s])) return true;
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

    Entry stack[rtreeNearestStackCapacity];
    int size = 0;
    stack[size++] = Entry{-1, 0.0f}; // the root: its box was tested by the caller
    while (size > 0) {
        const Entry top = stack[--size];
        if (!(top.entry < copy.farDistance)) continue;
        const std::int32_t c = rtreeFirstChild(top.node);
        if (c < internalCount) {
            double entry[2];
            const int hits = rayHitsBoxPair(tree.nodeBoxes + c, copy.origin, copy.direction,
                                            copy.inverseDirection, copy.farDistance, entry);
            int pushed = 0;
            for (int k = 0; k < 2; ++k) {
                const bool hitBox = (hits >> k) & 1;
                counts.boxTested(hitBox);
                if (!hitBox) continue;
                // Cannot fail: the stack holds one entry per level and rtree_layout.h bounds the
                // depth; an overflow would mean a corrupted tree.
                assert(size < rtreeNearestStackCapacity);
                detail::rtreePrefetchChildren(tree, c + k);
                stack[size++] = Entry{c + k, static_cast<float>(entry[k])};
                ++pushed;
            }
            if (pushed == 2 && stack[size - 2].entry < stack[size - 1].entry) {
                const Entry swap = stack[size - 2];
                stack[size - 2] = stack[size - 1];
                stack[size - 1] = swap;
            }
            counts.stackDepth(size);
        } else {
            const std::int32_t slot = c - internalCount;
            for (std::int32_t s = slot; s < slot + 2 && s < tree.elementCount; ++s) {
                if (!detail::rtreeElementBoxHit(tree, s, copy, counts)) continue;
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
