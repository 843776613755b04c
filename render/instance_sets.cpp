#include "render/instance_sets.h"

#include <algorithm>

namespace varnix {

void findColourHits(const InstanceSets& sets, RayQuery& ray, ColourRayHits& hits) {
    for (const Intersectable* solid : {sets.opaque, sets.refractive}) {
        if (!solid) continue;
        auto candidate = std::make_unique<RTreeObjectIntersect>();
        if (!solid->nearestHit(ray, *candidate)) continue;
        ray.farDistance = candidate->distance;
        hits.nearest = std::move(candidate);
    }
    if (sets.seeThrough) sets.seeThrough->collectHits(hits.seeThrough, ray);
}

void sortFarthestFirst(HitList& hits) {
    hits.sortBy([](const RayHit& a, const RayHit& b) { return a.distance > b.distance; });
}

} // namespace varnix
