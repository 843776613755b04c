// ObjectQuery: one geometry group of one object. It prepares the ray for the object (search
// object, clip map, path object), applies the object-level filter and hands the ray to the
// group's polygon search.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/hit_filters.h"
#include "spatial/intersectable.h"

#include <memory>

namespace varnix {

struct ObjectGeometry;

// Owned by the object geometry cache; immutable while rendering.
class ObjectQuery final : public Intersectable {
public:
    // `polygons` is the group's polygon search (its box is the polygon tree's root box), taken
    // over; it is queried only with rays that this query prepared. `geometry` is the cached mesh
    // record of `item` (not owned, may be null in tests); `host` answers the filters' questions
    // and must outlive the query.
    ObjectQuery(std::unique_ptr<Intersectable> polygons, const ObjectGeometry* geometry,
                LWItemID item, const ObjectHostInfo& host);

    // Sets searchObject, clipMap and currentPath.object of `ray` for this object, then applies the
    // object-level filter: for a shadow ray shadowAccept, for any other !selfHit. Returns false
    // when the filter rejects the object.
    bool prepareRay(RayQuery& ray) const;

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override;
    bool anyHit(const RayQuery& ray) const override;
    void collectHits(HitList& list, const RayQuery& ray) const override;

    // The same queries on a ray that the caller owns and gives up: it is prepared in place
    // instead of copied (an instance entering its group has just made its own copy).
    bool nearestHitOwned(RayQuery& ray, RayHit& hit) const;
    bool anyHitOwned(RayQuery& ray) const;
    void collectHitsOwned(HitList& list, RayQuery& ray) const;

    const ObjectGeometry* geometry() const { return geometry_; }
    LWItemID item() const { return item_; }
    const ObjectHostInfo& host() const { return host_; }
    const Intersectable& polygons() const { return *polygons_; }

private:
    std::unique_ptr<Intersectable> polygons_;
    const ObjectGeometry* geometry_;
    LWItemID item_;
    const ObjectHostInfo& host_;
};

} // namespace varnix
