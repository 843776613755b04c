// How a shaded point spreads its secondary rays: the ray budget divided among additive
// transparency, transparency and reflection, and the cone of a blurred reflection or refraction.
// Both renderers trace the rays their own way; these formulas decide how many go where.
#pragma once

#include "vecmath/vec3.h"

namespace varnix {

// The counts of rays each effect draws from a budget of `budget` rays.
struct BudgetSplit {
    int additive = 0, transparent = 0, reflective = 0;
};

// One ray each for every effect of non-zero weight when the budget allows, the rest by
// golden-ratio draws seeded by `positionDraw` (the shaded position's hash), in proportion to the
// weights wA (additive), wT (transparency) and wR (reflectivity). The weights must sum to a
// finite value.
BudgetSplit splitBudget(double wA, double wT, double wR, int budget, double positionDraw);

// The cone of a blurred direction: `rays` rays of `raysEach` rays' budget each around the unit
// `axis`, cos θ = u^sharpness for the sample point's u, turned by the sample point's v about
// the axis between the tangents t1 and t2.
struct BlurCone {
    Vec3 axis, t1, t2;
    int rays = 1, raysEach = 1;
    double sharpness = 1.0; // 1 / (36 / blurring² + 1)
    double rotation = 0.0;  // of the sample points, in [0, 1)
};

// Whether a blurring spreads the rays at all: only a positive, finite one does (NaN and infinity
// count as no blur, as 0 does).
bool blurs(double blurring);

// The cone for `blurring` (blurs(blurring)) around the unit `axis` within `budget` rays:
// min(budget, 1 + trunc(15 sqrt blurring)) rays, sample points rotated by `rotation` (the
// shaded position's hash).
BlurCone blurCone(Vec3 axis, double blurring, int budget, double rotation);

// The unit direction of ray j (0 <= j < cone.rays) of the cone.
Vec3 coneDirection(const BlurCone& cone, int j);

} // namespace varnix
