// Which representative an element gets, from the densities and density maps.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/random.h"
#include "distribution/weight_map.h"

namespace varnix {

inline constexpr int noRepresentative = -1;

// The index of the representative that the element with random value `r` at `location` gets, or
// noRepresentative. Weights are the densities, each multiplied by its density map's average at
// the location when the map gives a value; when they add up to less than 1 the remainder is the
// chance of no instance, otherwise they act as relative weights. An empty list, or weights that
// add up to 0, give noRepresentative. Draw 7 of the instance decides.
int chooseRepresentative(const DistributionContext& context, double r,
                         const EmitterLocation& location);

// The same for the common case of one representative without a density map, inline because it
// runs once per element; anything else goes to chooseRepresentative.
inline int chooseRepresentativeFast(const DistributionContext& context, double r,
                                    const EmitterLocation& location) {
    if (context.representatives.size() != 1 || context.representatives[0].densityMap.valid())
        return chooseRepresentative(context, r, location);
    const double w = context.representatives[0].density;
    if (w == 0.0) return noRepresentative;
    const double t = (w < 1.0 ? 1.0 : w) * deriveRandom(r, context.seedBase + drawRepresentative);
    return t < w ? 0 : noRepresentative;
}

} // namespace varnix
