// A sphere around a set of boxes, and the test that tells a ray which cannot meet any of them:
// pure maths.
#pragma once

#include "spatial/box.h"

#include <cmath>
#include <cstdint>

namespace varnix {

struct BoundingSphere {
    double center[3] = {0.0, 0.0, 0.0};
    // Negative while the sphere holds nothing (no box was added).
    double radius = -1.0;
    // The radius with the fixed part of missedBy's margin (see there): what bounds the sphere's
    // points for anyone who needs that margin too.
    double reach = -1.0;

    // Grows the sphere around its centre until it holds `box` (empty boxes add nothing).
    void include(const Box& box);

    // True when the ray from `origin` along `direction` (any length but 0; the ray's parameter
    // counts lengths of `direction`) up to parameter `farDistance` certainly passes outside the
    // sphere: by a margin far above the rounding of a box test of the same ray (normalised or
    // not), so that no box inside the sphere is ever found hit by one. False when in doubt (a
    // zero, infinite or NaN input, or an empty sphere).
    bool missedBy(const double origin[3], const double direction[3], double farDistance) const {
        double v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = center[a] - origin[a];
        // A box test rounds at about 1e-16 of the coordinates it meets: the origin, the box, and
        // the points between them, all within |v| + radius of the centre or of the origin. The
        // margin is ten million times that (|v| bounded above by the sum of its components).
        const double limit = reach + 1e-9 * (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]));
        const double limit2 = limit * limit;
        const double dd =
            direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
        // The line's distance from the centre, squared and times dd.
        const double cross[3] = {v[1] * direction[2] - v[2] * direction[1],
                                 v[2] * direction[0] - v[0] * direction[2],
                                 v[0] * direction[1] - v[1] * direction[0]};
        const double cross2 = cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2];
        if (!(radius >= 0.0 && dd > 0.0 && dd < HUGE_VAL)) return false;
        if (cross2 > limit2 * dd) return true;
        const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const double vd = v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2];
        // From its start on the ray moves away from the centre.
        if (vd <= 0.0) return vv > limit2;
        // The line's nearest point to the centre lies beyond the far end, which is then the
        // ray's nearest point.
        if (vd > farDistance * dd) {
            double w2 = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double w = v[a] - farDistance * direction[a];
                w2 += w * w;
            }
            return w2 > limit2;
        }
        return false;
    }
};

// True when the sphere is worth asking before the box `box` that holds the same things: the
// sphere is at most four fifths of the box by surface. (Of the lines that meet a convex body, the
// share that meets a convex body inside it is the ratio of their surfaces.) A round object passes
// (a sphere in its box: about a half); a cube, a rod or a slab does not.
bool sphereFitsBetter(const BoundingSphere& sphere, const Box& box);

// The sphere around the centre of `bounds` that holds every box `boxOf(i)` for i below `count`.
template <class BoxOf>
BoundingSphere boundingSphereOf(const Box& bounds, std::int32_t count, BoxOf&& boxOf) {
    BoundingSphere s;
    if (bounds.empty()) return s;
    for (int a = 0; a < 3; ++a)
        s.center[a] = 0.5 * (static_cast<double>(bounds.min[a]) + bounds.max[a]);
    for (std::int32_t i = 0; i < count; ++i)
        s.include(boxOf(i));
    return s;
}

} // namespace varnix
