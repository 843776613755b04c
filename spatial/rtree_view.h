// RTreeView: a built tree as the traversals read it.
#pragma once

#include "spatial/box.h"
#include "spatial/rtree_element_kind.h"
#include "spatial/rtree_layout.h"

#include <cstdint>

namespace varnix {

// A built tree as the traversals read it (see rtree_layout.h for the indexing).
template <RTreeElementKind K> struct RTreeView {
    const K* kind;
    const typename K::Element* elements;
    // The screening boxes of slots 2i and 2i+1 side by side (see rtreeElementBox).
    const BoxPair* elementPairs;
    std::int32_t elementCount;
    // The boxes of the internal nodes, in quads (rtree_layout.h).
    const BoxQuad* nodeQuads;
    std::int32_t internalCount;

    // The boxes of nodes c and c + 1, c even (two siblings).
    QuadHalf siblings(std::int32_t c) const {
        return QuadHalf{nodeQuads + rtreeNodeQuad(c), rtreeNodeLane(c)};
    }
    // The boxes of the four grandchildren of node j (-1 for the root), which must exist.
    const BoxQuad& grandchildren(std::int32_t j) const { return nodeQuads[j + 2]; }
};

} // namespace varnix
