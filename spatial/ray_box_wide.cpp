#include "spatial/ray_box_wide.h"

#include <immintrin.h>

#include <limits>

namespace varnix {

namespace {

bool cpuHasAvx2() {
    __builtin_cpu_init(); // may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") != 0;
}

// Four floats (two from each pair) widened to double: lanes 0, 1 from `first`, 2, 3 from `second`.
// (Integer loads: the vector integer types may alias floats.)
__attribute__((target("avx2"))) __m256d loadFour(const float first[2], const float second[2]) {
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second));
    return _mm256_cvtps_pd(_mm_castsi128_ps(_mm_unpacklo_epi64(low, high)));
}

} // namespace

bool wideBoxTests = cpuHasAvx2();

// Lane by lane the operations of rayPairSlabs, with the same operand order (which decides what
// min and max do with NaN). No fused multiply-add: the target adds AVX2 only, and contraction is
// off for the whole build.
__attribute__((target("avx2"))) void rayQuadSlabs(const BoxPair pairs[2], const double origin[3],
                                                  const double direction[3],
                                                  const double inverseDirection[3],
                                                  PairSlabs& first, PairSlabs& second) {
    __m256d tmin = _mm256_setzero_pd();
    __m256d tmax = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d outside = _mm256_cmp_pd(loadFour(pairs[0].lo[0], pairs[1].lo[0]),
                                    loadFour(pairs[0].hi[0], pairs[1].hi[0]), _CMP_GT_OS);
    for (int a = 0; a < 3; ++a) {
        const __m256d lo = loadFour(pairs[0].lo[a], pairs[1].lo[a]);
        const __m256d hi = loadFour(pairs[0].hi[a], pairs[1].hi[a]);
        const __m256d o = _mm256_set1_pd(origin[a]);
        if (direction[a] == 0.0) {
            outside = _mm256_or_pd(outside, _mm256_or_pd(_mm256_cmp_pd(o, lo, _CMP_LT_OS),
                                                         _mm256_cmp_pd(hi, o, _CMP_LT_OS)));
            continue;
        }
        const __m256d inv = _mm256_set1_pd(inverseDirection[a]);
        const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(lo, o), inv);
        const __m256d t2 = _mm256_mul_pd(_mm256_sub_pd(hi, o), inv);
        const __m256d near = _mm256_min_pd(t2, t1);
        const __m256d far = _mm256_max_pd(t1, t2);
        tmin = _mm256_max_pd(near, tmin);
        tmax = _mm256_min_pd(far, tmax);
    }
    const int missed =
        _mm256_movemask_pd(_mm256_or_pd(outside, _mm256_cmp_pd(tmin, tmax, _CMP_GT_OS)));
    _mm_storeu_pd(first.entry, _mm256_castpd256_pd128(tmin));
    _mm_storeu_pd(second.entry, _mm256_extractf128_pd(tmin, 1));
    _mm_storeu_pd(first.exit, _mm256_castpd256_pd128(tmax));
    _mm_storeu_pd(second.exit, _mm256_extractf128_pd(tmax, 1));
    first.missed = missed & 3;
    second.missed = missed >> 2;
}

} // namespace varnix
