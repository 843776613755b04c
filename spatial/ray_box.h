// The ray/box slab test shared by every tree traversal and by the instance sets: pure maths.
#pragma once

#include "spatial/box.h"

#include <limits>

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

// The slab test of two sibling boxes with the far distance left out: what a test at any far
// distance would find, so that the far check can come later (a traversal that tests boxes ahead
// of time applies the far distance of the moment it reaches them).
struct PairSlabs {
    double entry[2]; // rayHitsBox's entry distance of each box (when it is hit)
    double exit[2];  // the nearest exit over the three axes; +infinity when none bounds it
    int missed;      // bit k: box k is missed at every far distance
};

// Exactly the arithmetic of rayHitsBox, the two boxes side by side in one SIMD register, with the
// far distance taken out of the running exit (min is order-free for the values it keeps), so
// pairHits(slabs, far) never differs from two single tests.
// `Pair` is a BoxPair or a QuadHalf.
template <class Pair>
inline void rayPairSlabs(const Pair& pair, const double origin[3], const double direction[3],
                         const double inverseDirection[3], PairSlabs& out) {
#if defined(__SSE2__)
    // Two floats in one 8-byte load (an integer load: the vector integer types may alias floats).
    const auto load = [](const float two[2]) {
        return _mm_cvtps_pd(
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(two))));
    };
    __m128d tmin = _mm_setzero_pd();
    __m128d tmax = _mm_set1_pd(std::numeric_limits<double>::infinity());
    // An empty box (min.x > max.x) is never hit.
    __m128d outside = _mm_cmpgt_pd(load(pair.low(0)), load(pair.high(0)));
    for (int a = 0; a < 3; ++a) {
        const __m128d lo = load(pair.low(a));
        const __m128d hi = load(pair.high(a));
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
    // Without the far distance a box is still missed when its slabs do not overlap.
    out.missed = _mm_movemask_pd(_mm_or_pd(outside, _mm_cmpgt_pd(tmin, tmax)));
    _mm_storeu_pd(out.entry, tmin);
    _mm_storeu_pd(out.exit, tmax);
#else
    out.missed = 0;
    for (int k = 0; k < 2; ++k) {
        double entry = 0.0;
        Box box;
        for (int a = 0; a < 3; ++a)
            box.min[a] = pair.low(a)[k], box.max[a] = pair.high(a)[k];
        const bool hit = rayHitsBox(box, origin, direction, inverseDirection,
                                    std::numeric_limits<double>::infinity(), entry);
        out.entry[k] = entry;
        out.exit[k] = std::numeric_limits<double>::infinity();
        for (int a = 0; a < 3; ++a) {
            if (direction[a] == 0.0) continue;
            const double t1 = (box.min[a] - origin[a]) * inverseDirection[a];
            const double t2 = (box.max[a] - origin[a]) * inverseDirection[a];
            const double far = t1 > t2 ? t1 : t2;
            if (far < out.exit[k]) out.exit[k] = far;
        }
        if (!hit) out.missed |= 1 << k;
    }
#endif
}

// Bit k set when box k of the slabs is hit within `farDistance`.
inline int pairHits(const PairSlabs& s, double farDistance) {
#if defined(__SSE2__)
    const __m128d entry = _mm_loadu_pd(s.entry);
    const __m128d exit = _mm_min_pd(_mm_loadu_pd(s.exit), _mm_set1_pd(farDistance));
    return ~(s.missed | _mm_movemask_pd(_mm_cmpgt_pd(entry, exit))) & 3;
#else
    int mask = 0;
    for (int k = 0; k < 2; ++k) {
        const double exit = s.exit[k] < farDistance ? s.exit[k] : farDistance;
        if (!((s.missed >> k) & 1) && !(s.entry[k] > exit)) mask |= 1 << k;
    }
    return mask;
#endif
}

// rayHitsBox for the two boxes of a pair: bit k of the result is set when box k is hit, and
// entry[k] is written for each box hit.
template <class Pair>
inline int rayHitsBoxPair(const Pair& pair, const double origin[3], const double direction[3],
                          const double inverseDirection[3], double farDistance, double entry[2]) {
    PairSlabs s;
    rayPairSlabs(pair, origin, direction, inverseDirection, s);
    const int hits = pairHits(s, farDistance);
    for (int k = 0; k < 2; ++k)
        if ((hits >> k) & 1) entry[k] = s.entry[k];
    return hits;
}

} // namespace varnix
