// The three instance sets as shading queries them, and the colour-ray query they share: the
// volumetric handler, the pixel filter and traced secondary rays all look for the nearest opaque
// or refractive instance and the see-through ones in front of it.
#pragma once

#include "spatial/intersectable.h"
#include "spatial/ray_hit.h"
#include "spatial/ray_query.h"
#include "spatial/rtree_object_intersect.h"

#include <memory>

namespace varnix {

// Any of the three may be null: an absent set answers no ray. Read-only while rendering.
struct InstanceSets {
    const Intersectable* opaque = nullptr;
    const Intersectable* refractive = nullptr;
    const Intersectable* seeThrough = nullptr;
};

// What a colour ray meets: the nearest solid hit (null when none) and, in no particular order,
// every see-through hit in front of it.
struct ColourRayHits {
    std::unique_ptr<RayHit> nearest;
    HitList seeThrough;

    bool empty() const { return !nearest && seeThrough.empty(); }
};

// Nearest hit over the opaque set, then over the refractive set within the shortened ray (a
// nearer hit replaces the first), then every see-through hit within what is left. `ray`'s far
// distance is shortened to the nearest hit. `nearest` may come in holding a hit found elsewhere
// (a host surface) at `ray`'s far distance; an instance hit in front replaces it.
void findColourHits(const InstanceSets& sets, RayQuery& ray, ColourRayHits& hits);

// The module's sets of the current frame time (render_state.h), read without the lock: they stay
// unchanged while the host renders.
InstanceSets currentInstanceSets();

// The see-through hits sorted farthest first: the order in which they are composited over what
// lies behind them.
void sortFarthestFirst(HitList& hits);

// Visits what a colour ray composites, back to front: `layer(hit, true)` for the nearest solid
// hit (when there is one), then `layer(hit, false)` for each see-through hit from the farthest
// to the nearest. Each layer is shaded over what the previous ones left behind it.
template <class Layer> void forEachLayerBackToFront(ColourRayHits& hits, Layer layer) {
    if (hits.nearest) layer(*hits.nearest, true);
    sortFarthestFirst(hits.seeThrough);
    for (std::size_t i = 0; i < hits.seeThrough.size(); ++i) layer(hits.seeThrough[i], false);
}

} // namespace varnix
