// The slab test of four boxes at once (a BoxQuad) in AVX2, for CPUs that have it; the traversals
// ask wideBoxTests before they use it.
#pragma once

#include "spatial/ray_box.h"

#include <immintrin.h>

#include <limits>

namespace varnix {

// True when this CPU runs AVX2 (detected once, at start-up). The traversals then run their
// four-wide forms (rtree_wide_traversal.h); otherwise they test each pair when they reach it. Tests
// switch it off to run the other path on the same machine.
extern bool wideBoxTests;

// What the wide slab tests read of a ray, broadcast once per traversal: origin and inverse
// direction on every lane, and the axes whose direction is exactly 0 (on those only the slab
// itself is checked). The nearest traversal changes only the far distance, which is not here.
struct WideSlabRay {
    __m256d origin[3];
    __m256d inverse[3];
    bool flat[3];
    bool anyFlat; // one of flat[]: rays along a coordinate plane are rare, and the tests of all
                  // other rays leave the per-axis check out (MayBeFlat false)
};

// PairSlabs of four boxes, lane k for box k: the entry and the nearest exit over the three axes,
// the far distance left out, and bit k of `missed` when box k is missed at every far distance.
struct QuadSlabs {
    __m256d entry;
    __m256d exit;
    int missed;
};

// The same for two of them (two siblings: one half of a quad).
struct TwoSlabs {
    __m128d entry;
    __m128d exit;
    int missed;
};

__attribute__((target("avx2"))) inline WideSlabRay
wideSlabRay(const double origin[3], const double direction[3], const double inverseDirection[3]) {
    WideSlabRay w;
    for (int a = 0; a < 3; ++a) {
        w.origin[a] = _mm256_set1_pd(origin[a]);
        w.inverse[a] = _mm256_set1_pd(inverseDirection[a]);
        w.flat[a] = direction[a] == 0.0;
    }
    w.anyFlat = w.flat[0] || w.flat[1] || w.flat[2];
    return w;
}

// rayPairSlabs of the four boxes of a quad, one per lane, in one 256-bit register: lane by lane
// the operations of rayPairSlabs with the same operand order (which decides what min and max do
// with NaN), so the slabs are bit for bit those of two pair tests. No fused multiply-add: the
// target adds AVX2 only, and contraction is off for the whole build. AVX2 CPUs only. With
// MayBeFlat false, `ray` must have no flat axis.
template <bool MayBeFlat = true>
__attribute__((target("avx2"))) inline QuadSlabs quadSlabs(const BoxQuad& quad,
                                                           const WideSlabRay& ray) {
    __m256d tmin = _mm256_setzero_pd();
    __m256d tmax = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d outside = _mm256_setzero_pd();
    for (int a = 0; a < 3; ++a) {
        const __m256d lo = _mm256_cvtps_pd(_mm_load_ps(quad.lo[a]));
        const __m256d hi = _mm256_cvtps_pd(_mm_load_ps(quad.hi[a]));
        // An empty box (min.x > max.x) is never hit.
        if (a == 0) outside = _mm256_cmp_pd(lo, hi, _CMP_GT_OS);
        const __m256d o = ray.origin[a];
        if (MayBeFlat && ray.flat[a]) {
            outside = _mm256_or_pd(outside, _mm256_or_pd(_mm256_cmp_pd(o, lo, _CMP_LT_OS),
                                                         _mm256_cmp_pd(hi, o, _CMP_LT_OS)));
            continue;
        }
        const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(lo, o), ray.inverse[a]);
        const __m256d t2 = _mm256_mul_pd(_mm256_sub_pd(hi, o), ray.inverse[a]);
        const __m256d near = _mm256_min_pd(t2, t1);
        const __m256d far = _mm256_max_pd(t1, t2);
        tmin = _mm256_max_pd(near, tmin);
        tmax = _mm256_min_pd(far, tmax);
    }
    return QuadSlabs{
        tmin, tmax,
        _mm256_movemask_pd(_mm256_or_pd(outside, _mm256_cmp_pd(tmin, tmax, _CMP_GT_OS)))};
}

// Lanes 2k and 2k + 1 (the children of sibling k) of four boxes' slabs.
__attribute__((target("avx2"))) inline TwoSlabs halfOf(const QuadSlabs& q, int k) {
    return k == 0 ? TwoSlabs{_mm256_castpd256_pd128(q.entry), _mm256_castpd256_pd128(q.exit),
                             q.missed & 3}
                  : TwoSlabs{_mm256_extractf128_pd(q.entry, 1), _mm256_extractf128_pd(q.exit, 1),
                             q.missed >> 2};
}

// pairHits on two boxes' slabs: bit k set when box k is hit within `farDistance`.
__attribute__((target("avx2"))) inline int twoHits(const TwoSlabs& s, double farDistance) {
    const __m128d exit = _mm_min_pd(s.exit, _mm_set1_pd(farDistance));
    return ~(s.missed | _mm_movemask_pd(_mm_cmpgt_pd(s.entry, exit))) & 3;
}

} // namespace varnix
