// Figures about a tree's shape and about the work of a traversal, for benchmarks and tests.
#pragma once

#include <cstdint>

namespace varnix {

// The shape of a built tree.
struct RTreeStatistics {
    std::int32_t elementCount = 0;
    std::int32_t internalCount = 0; // internal nodes, each with a stored box
    std::int32_t slotCount = 0;     // element slots, a power of two
    int depth = 0;                  // levels below the root, the element level included
    double leafFill = 0.0;          // elementCount / slotCount, in [0, 1]
};

// Work done by traversals, summed over every call made with the same record.
struct TraversalCounts {
    std::int64_t boxTests = 0;     // node boxes tested against the ray
    std::int64_t boxHits = 0;      // of those, the boxes hit
    std::int64_t elementSteps = 0; // element operations run
    std::int64_t stackPeak = 0;    // deepest stack of the nearest traversal (entries)
};

// Counting policy of the traversals: the default one counts nothing and compiles to nothing.
struct NoTraversalCounts {
    void boxTested(bool) {}
    void elementStep() {}
    void stackDepth(int) {}
};

struct CountingTraversal {
    TraversalCounts* counts;
    void boxTested(bool hit) {
        ++counts->boxTests;
        if (hit) ++counts->boxHits;
    }
    void elementStep() { ++counts->elementSteps; }
    void stackDepth(int depth) {
        if (depth > counts->stackPeak) counts->stackPeak = depth;
    }
};

} // namespace varnix
