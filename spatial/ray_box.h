// The ray/box slab test shared by every tree traversal and by the instance sets: pure maths.
#pragma once

#include "spatial/box.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnix {

// Tests the segment origin + t·direction, 0 <= t <= farDistance, against `box` (float values,
// widened to double). `inverseDirection` holds 1/direction per axis (its value on an axis whose
// direction is exactly 0 is not read). Returns true on a hit and writes the entry distance (0 when
// the origin is inside) to `entry`; `entry` is left alone on a miss.
//
// On an axis with a zero direction component the origin must lie within the slab, faces included:
// an origin exactly on a face is inside. An empty box is never hit. A NaN slab distance (0 times
// an infinite inverse) narrows nothing.
inline bool rayHitsBox(const Box& box, const double origin[3], const double direction[3],
                       const double inverseDirection[3], double farDistance, double& entry) {
    if (box.empty()) return false;
    double tmin = 0.0;
    double tmax = farDistance;
    for (int a = 0; a < 3; ++a) {
        const double lo = box.min[a];
        const double hi = box.max[a];
        if (direction[a] == 0.0) {
            if (origin[a] < lo || hi < origin[a]) return false;
            continue;
        }
        double t1 = (lo - origin[a]) * inverseDirection[a];
        double t2 = (hi - origin[a]) * inverseDirection[a];
        if (t1 > t2) {
            const double swap = t1;
            t1 = t2;
            t2 = swap;
        }
        if (t1 > tmax || t2 < tmin) return false;
        if (t1 > tmin) tmin = t1;
        if (t2 < tmax) tmax = t2;
    }
    entry = tmin;
    return true;
}

// rayHitsBox for two boxes at once (pair[0] and pair[1], adjacent as siblings are in a tree):
// bit 0 of the result is set when pair[0] is hit, bit 1 when pair[1] is; entry[k] is written for
// each box hit. Exactly the same arithmetic as rayHitsBox, the two boxes side by side in one SIMD
// register, so results never differ from two single tests.
inline int rayHitsBoxPair(const Box* pair, const double origin[3], const double direction[3],
                          const double inverseDirection[3], double farDistance, double entry[2]) {
#if defined(__SSE2__)
    __m128d tmin = _mm_setzero_pd();
    __m128d tmax = _mm_set1_pd(farDistance);
    // An empty box (min.x > max.x) is never hit.
    __m128d outside = _mm_cmpgt_pd(_mm_set_pd(pair[1].min[0], pair[0].min[0]),
                                   _mm_set_pd(pair[1].max[0], pair[0].max[0]));
    for (int a = 0; a < 3; ++a) {
        const __m128d lo = _mm_set_pd(pair[1].min[a], pair[0].min[a]);
        const __m128d hi = _mm_set_pd(pair[1].max[a], pair[0].max[a]);
        const __m128d o = _mm_set1_pd(origin[a]);
        if (direction[a] == 0.0) {
            outside = _mm_or_pd(outside, _mm_or_pd(_mm_cmplt_pd(o, lo), _mm_cmplt_pd(hi, o)));
            continue;
        }
        const __m128d inv = _mm_set1_pd(inverseDirection[a]);
        const __m128d t1 = _mm_mul_pd(_mm_sub_pd(lo, o), inv);
        const __m128d t2 = _mm_mul_pd(_mm_sub_pd(hi, o), inv);
        // The operand order keeps rayHitsBox's treatment of NaN: it narrows nothing.
        const __m128d near = _mm_min_pd(t2, t1); // t1 > t2 ? t2 : t1
        const __m128d far = _mm_max_pd(t1, t2);  // t1 > t2 ? t1 : t2
        tmin = _mm_max_pd(near, tmin);           // near > tmin ? near : tmin
        tmax = _mm_min_pd(far, tmax);            // far < tmax ? far : tmax
    }
    const int miss = _mm_movemask_pd(_mm_or_pd(outside, _mm_cmpgt_pd(tmin, tmax)));
    _mm_storeu_pd(entry, tmin);
    return ~miss & 3;
#else
    int mask = 0;
    for (int k = 0; k < 2; ++k)
        if (rayHitsBox(pair[k], origin, direction, inverseDirection, farDistance, entry[k]))
            mask |= 1 << k;
    return mask;
#endif
}

} // namespace varnix
