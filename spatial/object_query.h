// ObjectQuery: one geometry group of one object. It prepares the ray for the object (search
// object, clip map, path object), applies the object-level filter and hands the ray to the
// group's polygon search.
#pragma once

#include "distribution/instance_node.h"
#include "framework/host/lwtypes.h"
#include "spatial/hit_filters.h"
#include "spatial/instance_path.h"
#include "spatial/intersectable.h"

#include <memory>

namespace varnix {

struct ObjectGeometry;
class PolygonTree;
struct PolygonRay;
struct PolygonSearch;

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
    const BoundingSphere* sphere() const override;

    // True when the polygon search is a PolygonTree, which an instance can enter through the
    // *InInstance queries below.
    bool entersWithoutRecord() const { return tree_ != nullptr; }

    // The queries of an instance (id `sourceId`, transform `node`) whose group is this query, on
    // the ray `outer` of the instance's caller: the answers of enterInstance on a copy of `outer`
    // followed by this query's nearestHit, anyHit or collectHits, hits left in the instance's
    // space, without copying the record: the search reads `outer` and only the entered ray's
    // geometry is computed. Only when entersWithoutRecord(). Throws "HardStack Full!" as
    // enterInstance does.
    bool nearestHitInInstance(const RayQuery& outer, PathId sourceId, const InstanceNode& node,
                              RayHit& hit) const;
    bool anyHitInInstance(const RayQuery& outer, PathId sourceId, const InstanceNode& node) const;
    void collectHitsInInstance(HitList& list, const RayQuery& outer, PathId sourceId,
                               const InstanceNode& node) const;

    const ObjectGeometry* geometry() const { return geometry_; }
    LWItemID item() const { return item_; }
    const ObjectHostInfo& host() const { return host_; }
    const Intersectable& polygons() const { return *polygons_; }

private:
    // The search of `ray` (this object's level) for the polygon tree; false when the object-level
    // filter rejects it.
    bool searchOf(const RayQuery& ray, PolygonSearch& search) const;
    // `search` with its query, entry and transform set, completed for this object (object,
    // geometry, clip map); false when the object-level filter rejects it.
    bool completeSearch(PolygonSearch& search) const;
    // The entry of an instance for the polygon tree: the entered ray's geometry into `ray`, the
    // entry into `search`, then completeSearch.
    bool enterSearch(const RayQuery& outer, PathId sourceId, const InstanceNode& node,
                     PolygonSearch& search, PolygonRay& ray) const;

    std::unique_ptr<Intersectable> polygons_;
    // polygons_ when it is a PolygonTree (searched without a prepared record), else null.
    const PolygonTree* tree_;
    // The tree's sphere when it bounds the polygons much better than their box (sphereFitsBetter):
    // an instance entry asks it first. Else null.
    const BoundingSphere* entrySphere_ = nullptr;
    const ObjectGeometry* geometry_;
    LWItemID item_;
    const ObjectHostInfo& host_;
};

} // namespace varnix
