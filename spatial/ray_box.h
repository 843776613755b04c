// The ray/box slab test shared by every tree traversal and by the instance sets: pure maths.
#pragma once

#include "spatial/box.h"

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

} // namespace varnix
