#include "spatial/ray_box_wide.h"

namespace varnix {

namespace {

bool cpuHasAvx2() {
    __builtin_cpu_init(); // may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

bool wideBoxTests = cpuHasAvx2();

namespace {

__attribute__((target("avx2"))) void store(const TwoSlabs& slabs, PairSlabs& out) {
    _mm_storeu_pd(out.entry, slabs.entry);
    _mm_storeu_pd(out.exit, slabs.exit);
    out.missed = slabs.missed;
}

} // namespace

__attribute__((target("avx2"))) void rayQuadSlabs(const BoxPair pairs[2], const double origin[3],
                                                  const double direction[3],
                                                  const double inverseDirection[3],
                                                  PairSlabs& first, PairSlabs& second) {
    BoxQuad quad;
    for (int k = 0; k < 4; ++k)
        setBoxOf(quad, k, boxOf(pairs[k / 2], k % 2));
    const QuadSlabs q = quadSlabs(quad, wideSlabRay(origin, direction, inverseDirection));
    store(halfOf(q, 0), first);
    store(halfOf(q, 1), second);
}

} // namespace varnix
