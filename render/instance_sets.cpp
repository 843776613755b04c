#include "render/instance_sets.h"

#include "render/render_state.h"

#include <algorithm>

namespace varnix {

void findColourHits(const InstanceSets& sets, RayQuery& ray, ColourRayHits& hits) {
    for (const Intersectable* solid : {sets.opaque, sets.refractive}) {
        if (!solid) continue;
        // On the stack: a ray that meets nothing allocates nothing.
        RTreeObjectIntersect candidate;
        if (!solid->nearestHit(ray, candidate)) continue;
        ray.farDistance = candidate.distance;
        hits.nearest = std::make_unique<RTreeObjectIntersect>(candidate);
    }
    if (sets.seeThrough) sets.seeThrough->collectHits(hits.seeThrough, ray);
}

InstanceSets currentInstanceSets() {
    return {opaqueSet.get(), refractiveSet.get(), seeThroughSet.get()};
}

void sortFarthestFirst(HitList& hits) {
    hits.sortBy([](const RayHit& a, const RayHit& b) { return a.distance > b.distance; });
}

} // namespace varnix
