// The three parallel lists in which emitters deliver instances.
#pragma once

#include "distribution/instance_node.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace varnix {

// Identifies the element an instance came from: the instancer item (null emitter), the point or
// polygon handle (point and polygon emitters), or the particle ID plus the particle-system list
// handle (particles). Pointer-sized, so that distinct host handles stay distinct on a 64-bit
// host; the renderer carries it as the instance's path id.
using SourceId = std::uintptr_t;

// Owned by the caller of buildNodes; the three vectors always have the same length, entry k of
// each describing instance k. The vectors grow geometrically from room for 4 entries, so nothing
// is allocated per instance beyond the occasional doubling.
struct InstanceLists {
    std::vector<InstanceNode> nodes;
    std::vector<std::int32_t> representativeIndex; // into the instancer's `representatives`
    std::vector<SourceId> sourceId;

    // Batches (buildNodesInBatches): when `batchLimit` is not 0, appending to lists that hold
    // that many entries first hands them to `onFull`, which must empty them. Empty by default.
    std::size_t batchLimit = 0;
    std::function<void(InstanceLists&)> onFull;

    std::size_t size() const { return nodes.size(); }
    bool empty() const { return nodes.empty(); }
    void clear() {
        nodes.clear();
        representativeIndex.clear();
        sourceId.clear();
    }
    // Room is made in all three lists before any of them grows, so an allocation failure leaves
    // them of equal length.
    void append(const InstanceNode& node, std::int32_t representative, SourceId source) {
        appendSlot(representative, source) = node;
    }
    // Appends an entry and answers its node for the caller to fill in place (zeroed until then).
    InstanceNode& appendSlot(std::int32_t representative, SourceId source) {
        if (batchLimit != 0 && nodes.size() >= batchLimit) onFull(*this);
        const std::size_t n = nodes.size();
        if (n == nodes.capacity() || n == representativeIndex.capacity() ||
            n == sourceId.capacity())
            reserve(n < 4 ? 4 : 2 * n);
        representativeIndex.push_back(representative);
        sourceId.push_back(source);
        return nodes.emplace_back();
    }
    // Takes the last entry out of all three lists.
    void removeLast() {
        nodes.pop_back();
        representativeIndex.pop_back();
        sourceId.pop_back();
    }
    void reserve(std::size_t n) {
        nodes.reserve(n);
        representativeIndex.reserve(n);
        sourceId.reserve(n);
    }
};

} // namespace varnix
