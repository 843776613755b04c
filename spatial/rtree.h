// RTree: a pointer-free R-tree of axis-aligned boxes over a flat array of elements, built once and
// then only read. The element kind K (rtree_element_kind.h) supplies keys, boxes and the
// per-element queries; the layout is in rtree_layout.h, the build in rtree_build.cpp, the
// traversals in rtree_traversal.h.
#pragma once

#include "framework/plugin_exception.h"
#include "spatial/box.h"
#include "spatial/rtree_build.h"
#include "spatial/rtree_element_kind.h"
#include "spatial/rtree_layout.h"
#include "spatial/rtree_statistics.h"
#include "spatial/rtree_traversal.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace varnix {

template <RTreeElementKind K> class RTree {
public:
    using Kind = K;
    using Element = typename K::Element;
    using Ray = typename K::Ray;
    using Hit = typename K::Hit;
    using HitList = typename K::HitList;

    // An empty tree: no element, an empty root box; every query finds nothing.
    explicit RTree(K kind = K{}) : kind_(std::move(kind)) {}

    // Builds over `elements`, which the tree takes over (the caller's vector is left empty).
    explicit RTree(std::vector<Element>&& elements, K kind = K{}) : kind_(std::move(kind)) {
        build(std::move(elements));
    }

    RTree(RTree&&) noexcept = default;
    RTree& operator=(RTree&&) noexcept = default;
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // Takes over `elements` (the caller's vector is left empty), rearranges them for the layout
    // and computes every box. Replaces whatever the tree held. Throws PluginException "RTree: Too
    // many elements!" beyond rtreeMaxElements; allocation failure throws std::bad_alloc. Either
    // way the tree is left as it was and the caller's elements are kept.
    void build(std::vector<Element>&& elements);

    // The union of all element boxes (empty for no element).
    void bounds(Box& out) const { out = rootBox_; }
    // Component i (0 to 5: min x, y, z, max x, y, z) of the root box.
    float bound(int i) const { return rootBox_.component(i); }
    const Box& rootBox() const { return rootBox_; }

    // The three queries (rtree_traversal.h). The root box is not tested: the caller has done so.
    // Safe to call concurrently on a built tree.
    void collectHits(HitList& list, const Ray& ray) const { rtreeCollectHits(view(), list, ray); }
    bool nearestHit(const Ray& ray, Hit& hit) const { return rtreeNearestHit(view(), ray, hit); }
    bool anyHit(const Ray& ray) const { return rtreeAnyHit(view(), ray); }

    // The same queries, adding their work to `counts` (for benchmarks and tests).
    void collectHits(HitList& list, const Ray& ray, TraversalCounts& counts) const {
        rtreeCollectHits(view(), list, ray, CountingTraversal{&counts});
    }
    bool nearestHit(const Ray& ray, Hit& hit, TraversalCounts& counts) const {
        return rtreeNearestHit(view(), ray, hit, CountingTraversal{&counts});
    }
    bool anyHit(const Ray& ray, TraversalCounts& counts) const {
        return rtreeAnyHit(view(), ray, CountingTraversal{&counts});
    }

    std::int32_t elementCount() const { return static_cast<std::int32_t>(elements_.size()); }
    std::int32_t internalCount() const { return internalCount_; }
    // Elements in slot order, as the build left them.
    const std::vector<Element>& elements() const { return elements_; }
    // Box of internal node j, 0 <= j < internalCount().
    Box nodeBox(std::int32_t j) const { return rtreeNodeBox(nodeQuads_.data(), j); }
    // The box that screens the element in slot s, 0 <= s < elementCount() (rtreeElementBox).
    Box elementScreenBox(std::int32_t s) const {
        return boxOf(elementPairs_[static_cast<std::size_t>(s / 2)], s % 2);
    }
    const K& kind() const { return kind_; }

    RTreeStatistics statistics() const {
        RTreeStatistics s;
        s.elementCount = elementCount();
        s.internalCount = internalCount();
        s.slotCount = rtreeSlotCount(s.elementCount);
        s.depth = rtreeDepth(s.elementCount);
        s.leafFill = static_cast<double>(s.elementCount) / s.slotCount;
        return s;
    }

private:
    RTreeView<K> view() const {
        return RTreeView<K>{&kind_,         elements_.data(),  elementPairs_.data(),
                            elementCount(), nodeQuads_.data(), internalCount()};
    }

    K kind_;
    std::vector<Element> elements_; // the leaf level, in slot order
    // Siblings side by side: pair i holds slots 2i and 2i+1 (padded boxes, rtreeElementBox; an
    // odd count ends with an empty box); the node boxes are in quads (rtree_layout.h).
    std::vector<BoxPair> elementPairs_;
    std::vector<BoxQuad> nodeQuads_;
    std::int32_t internalCount_ = 0;
    Box rootBox_; // union of all element boxes
};

template <RTreeElementKind K> void RTree<K>::build(std::vector<Element>&& elements) {
    if (elements.size() > static_cast<std::size_t>(rtreeMaxElements))
        throw PluginException("RTree: Too many elements!");
    const auto n = static_cast<std::int32_t>(elements.size());
    const std::int32_t internalCount = rtreeInternalCount(n);
    const auto at = [](auto& v, std::int32_t i) -> auto& {
        return v[static_cast<std::size_t>(i)];
    };

    // Every allocation comes before the first element is moved, so a failure leaves the tree and
    // the caller's elements as they were. (The records are written in full below, so they are
    // not initialised here.)
    const std::unique_ptr<RTreeSplitRecord[]> records(new RTreeSplitRecord[n >= 3 ? n : 0]);
    std::vector<BoxQuad> nodeQuads(static_cast<std::size_t>(rtreeQuadCount(internalCount)));
    std::vector<BoxPair> elementPairs(static_cast<std::size_t>((n + 1) / 2));

    if (n >= 3) {
        // The split works on compact records of the three keys, read once per element.
        for (std::int32_t i = 0; i < n; ++i) {
            const Element& e = at(elements, i);
            RTreeSplitRecord& r = records[static_cast<std::size_t>(i)];
            for (int axis = 0; axis < 3; ++axis)
                r.key[axis] = rtreeSplitKey(kind_.key(e, axis));
            r.index = static_cast<std::uint32_t>(i);
        }
        rtreeArrange(records.get(), n);

        // Gather the elements in slot order. The reads are independent of each other, so the
        // memory system can serve many at once (following permutation cycles in place would
        // chain one cache miss to the next).
        std::vector<Element> arranged;
        arranged.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i)
            arranged.push_back(std::move(elements[records[static_cast<std::size_t>(i)].index]));
        elements.swap(arranged);
    }

    // Each element's box is read once: the tight boxes feed the node boxes, then they are padded
    // in place into the screening boxes. (Past an odd count the last pair holds an empty box.)
    for (std::int32_t s = 0; s < n; ++s)
        setBoxOf(at(elementPairs, s / 2), s % 2, kind_.box(at(elements, s)));

    Box root;
    if (internalCount == 0) {
        if (n > 0) root = pairUnion(at(elementPairs, 0));
    } else {
        // Nodes just above the elements unite their slot pair; the rest unite their child nodes.
        for (std::int32_t j = rtreeFirstLeafParent(internalCount); j < internalCount; ++j) {
            const std::int32_t slot = rtreeFirstChild(j) - internalCount;
            const Box box = slot < n ? pairUnion(at(elementPairs, slot / 2)) : Box{};
            rtreeSetNodeBox(nodeQuads.data(), j, box);
        }
        root = rtreeFillUpperBoxes(nodeQuads.data(), internalCount);
    }

    for (std::int32_t s = 0; s < n; ++s) {
        BoxPair& pair = at(elementPairs, s / 2);
        setBoxOf(pair, s % 2, rtreeElementBox(boxOf(pair, s % 2)));
    }

    elements_ = std::move(elements);
    elements.clear();
    elementPairs_ = std::move(elementPairs);
    nodeQuads_ = std::move(nodeQuads);
    internalCount_ = internalCount;
    rootBox_ = root;
}

} // namespace varnix
