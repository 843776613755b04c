// Intersectable: the interface of every query object a ray can walk (instance sets and trees,
// render instances, object and surface queries).
#pragma once

#include "spatial/bounding_sphere.h"
#include "spatial/box.h"
#include "spatial/ray_hit.h"
#include "spatial/ray_query.h"

namespace varnix {

// Immutable once built; its queries are called concurrently by the host's render threads and keep
// their state on the caller's stack. A query never changes the caller's ray.
class Intersectable {
public:
    Intersectable() = default;
    Intersectable(const Intersectable&) = delete;
    Intersectable& operator=(const Intersectable&) = delete;
    virtual ~Intersectable() = default;

    // In world space of the level the object lives in.
    Box box;

    // A sphere in the same space around everything of the object that a ray can meet, or null
    // when the object has none. An instance of the object bounds itself by it as well.
    virtual const BoundingSphere* sphere() const { return nullptr; }

    // Leaves in `hit` the nearest accepted intersection within ray.farDistance and returns true,
    // or returns false and leaves `hit` unchanged. A caller that queries several objects keeps its
    // best so far by shortening its own ray's far distance.
    virtual bool nearestHit(const RayQuery& ray, RayHit& hit) const = 0;
    // True at the first accepted intersection within ray.farDistance.
    virtual bool anyHit(const RayQuery& ray) const = 0;
    // Appends one new hit per accepted intersection to `list`.
    virtual void collectHits(HitList& list, const RayQuery& ray) const = 0;
};

} // namespace varnix
