// RTreeView: a built tree as the traversals read it.
#pragma once

#include "spatial/box.h"
#include "spatial/rtree_element_kind.h"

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

} // namespace varnix
