// The traversals in their four-wide form, for CPUs with AVX2: the same visiting order, tie-breaking
// and answers as the pair-by-pair forms in rtree_traversal.h, with less work per node.
#pragma once

#include "spatial/ray_box_wide.h"
#include "spatial/rtree_element_kind.h"
#include "spatial/rtree_layout.h"
#include "spatial/rtree_view.h"

#include <cassert>
#include <cstdint>

namespace varnix {
namespace detail {

// Ordered (the nearest traversal): nodes are visited exactly as the pair-by-pair traversal visits
// them (pop the top entry, drop it unless its entry is below the far distance, test its children,
// push those hit with the nearer one on top). Unordered (the any and collect walks): depth first,
// the first child before the second, every node whose box is hit, as the stackless walk visits
// them; the far distance does not change. Two changes of means, not of order:
//  - The child visited next is entered at once instead of being pushed and popped again: nothing
//    can change the far distance in between, so the check it gets is the one a pop would give.
//  - Boxes are tested a level ahead: a node tests its four grandchildren in one register when it
//    tests its children and hands each child its half. When a child is reached, its children's
//    hits are the far check of that moment on those slabs, which is exactly the test it would
//    run then; and the slabs are ready without waiting for memory and arithmetic.
// `ray` is the traversal's own copy when Ordered (leaf steps shorten it), the caller's otherwise.
// `leafStep(slot, ray)` runs the elements of the slot pair that starts at `slot` (screening
// included); its true means "found, go on" when Ordered and "stop, answer true" when not.
// MayBeFlat false: the ray has no zero direction component, and the box tests skip that case
// (rtreeWideTraversal chooses). Nothing is fetched ahead: the boxes tested a level ahead are read
// early enough, and hints for the levels below measured neither faster nor slower at any size.
template <bool Ordered, bool MayBeFlat, RTreeElementKind K, class Ray, class Counts, class LeafStep>
__attribute__((target("avx2"))) bool rtreeWideTraversalOf(const RTreeView<K>& tree,
                                                          const WideSlabRay& wide, Ray& ray,
                                                          Counts& counts, LeafStep& leafStep) {
    struct Entry {
        std::int32_t node;
        float entry;
    };
    const std::int32_t internalCount = tree.internalCount;

    // The sibling left behind on each level of the descent, with its children's slabs.
    constexpr int slots = rtreeNearestStackCapacity + 1;
    Entry stack[slots];
    TwoSlabs ahead[slots];
    int size = 0;

    bool found = false;
    std::int32_t node = -1; // the root: its box was tested by the caller
    // The slabs of the children of `node`: for the root, nodes 0 and 1, the second half of quad 0
    // (its first half holds no node and stays empty); below, tested ahead.
    TwoSlabs childSlabs{};
    if (internalCount > 0) childSlabs = halfOf(quadSlabs<MayBeFlat>(tree.nodeQuads[0], wide), 1);
    for (;;) {
        const std::int32_t c = rtreeFirstChild(node);
        bool descend = false;
        if (c < internalCount) {
            const int hits = twoHits(childSlabs, ray.farDistance);
            counts.boxTested(hits & 1);
            counts.boxTested((hits >> 1) & 1);
            if (hits != 0) {
                float entry0 = 0.0f, entry1 = 0.0f;
                int next = hits == 2 ? 1 : 0;
                if constexpr (Ordered) {
                    // Both rounded to float at once, as static_cast rounds each.
                    const __m128 entries = _mm_cvtpd_ps(childSlabs.entry);
                    entry0 = _mm_cvtss_f32(entries);
                    entry1 = _mm_cvtss_f32(_mm_movehdup_ps(entries));
                    // The nearer child is entered; on equal entries the second child.
                    next |= (hits == 3) & !(entry0 < entry1);
                }
                // The other one waits on the stack when it is hit too.
                const int other = 1 - next;
                // Nodes c and c + 1 have children of their own: test the four of them now.
                const std::int32_t g = rtreeFirstChild(c);
                QuadSlabs grandchildren{};
                if (g < internalCount)
                    grandchildren = quadSlabs<MayBeFlat>(tree.grandchildren(node), wide);
                // Written always, kept only when both are hit: no branch to mispredict.
                // Cannot overflow: one entry per level, and rtree_layout.h bounds the depth.
                assert(size < slots);
                stack[size] = Entry{c + other, other ? entry1 : entry0};
                ahead[size] = halfOf(grandchildren, other);
                size += hits == 3;
                counts.stackDepth(size + 1); // as if the child entered were on top
                node = c + next;
                childSlabs = halfOf(grandchildren, next);
                descend = !Ordered || (next ? entry1 : entry0) < ray.farDistance;
            }
        } else {
            const std::int32_t slot = c - internalCount;
            // (Only the root of an empty tree has no element below it.)
            if (slot < tree.elementCount && leafStep(slot, ray)) {
                if (!Ordered) return true;
                found = true;
            }
        }
        if (descend) continue;
        // Pop the waiting sibling (when ordered, the nearest one whose entry is still below the
        // far distance).
        for (;;) {
            if (size == 0) return found;
            --size;
            if (!Ordered || stack[size].entry < ray.farDistance) break;
        }
        node = stack[size].node;
        childSlabs = ahead[size];
    }
}

// rtreeWideTraversalOf in the form the ray needs: `wide` is made once here.
template <bool Ordered, RTreeElementKind K, class Ray, class Counts, class LeafStep>
__attribute__((target("avx2"))) bool rtreeWideTraversal(const RTreeView<K>& tree, Ray& ray,
                                                        Counts& counts, LeafStep&& leafStep) {
    const WideSlabRay wide = wideSlabRay(ray.origin, ray.direction, ray.inverseDirection);
    if (wide.anyFlat) return rtreeWideTraversalOf<Ordered, true>(tree, wide, ray, counts, leafStep);
    return rtreeWideTraversalOf<Ordered, false>(tree, wide, ray, counts, leafStep);
}

} // namespace detail
} // namespace varnix
