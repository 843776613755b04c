// The slab test of four boxes at once (two sibling pairs side by side) in AVX2, for CPUs that have
// it; the traversals ask wideBoxTests before they use it.
#pragma once

#include "spatial/ray_box.h"

namespace varnix {

// True when this CPU runs AVX2 (detected once, at start-up). The nearest traversal then tests a
// node's four grandchildren in one go; otherwise it tests each pair when it reaches it. Tests
// switch it off to run the other path on the same machine.
extern bool wideBoxTests;

// rayPairSlabs of pairs[0] and pairs[1] into `first` and `second` (distinct), the four boxes in one
// 256-bit register: the same operations lane by lane, so the slabs are bit for bit those of two
// pair tests. Only to be called when the CPU has AVX2.
void rayQuadSlabs(const BoxPair pairs[2], const double origin[3], const double direction[3],
                  const double inverseDirection[3], PairSlabs& first, PairSlabs& second);

} // namespace varnix
