#include "spatial/object_query.h"

#include "spatial/polygon_tree.h"
#include "spatial/render_instance.h"

#include <cmath>
#include <utility>

namespace varnix {

ObjectQuery::ObjectQuery(std::unique_ptr<Intersectable> polygons, const ObjectGeometry* geometry,
                         LWItemID item, const ObjectHostInfo& host)
    : polygons_(std::move(polygons)), tree_(dynamic_cast<const PolygonTree*>(polygons_.get())),
      geometry_(geometry), item_(item), host_(host) {
    box = polygons_->box;
    if (tree_ && sphereFitsBetter(*tree_->sphere(), box)) entrySphere_ = tree_->sphere();
}

const BoundingSphere* ObjectQuery::sphere() const {
    return polygons_->sphere();
}

bool ObjectQuery::prepareRay(RayQuery& ray) const {
    ray.searchObject = geometry_;
    ray.clipMap = host_.clipMap(item_);
    ray.currentPath.object = item_;
    if (ray.shadowRay) return shadowAccept(ray.sourcePath, ray.currentPath, ray.sourceItem, host_);
    return !selfHit(ray.sourcePath, ray.currentPath);
}

bool ObjectQuery::completeSearch(PolygonSearch& search) const {
    const RayQuery& q = *search.query;
    search.object = item_;
    search.checkSidedness = q.checkSidedness;
    search.geometry = geometry_;
    search.clipMap = host_.clipMap(item_);
    // selfHit needs a polygon on both paths; the current path's is the record's. Only then is the
    // path worth building.
    if (!q.shadowRay && (q.sourcePath.polygon == nullptr || q.currentPath.polygon == nullptr))
        return true;
    InstancePath current;
    search.currentPath(current);
    if (q.shadowRay) return shadowAccept(q.sourcePath, current, q.sourceItem, host_);
    return !selfHit(q.sourcePath, current);
}

bool ObjectQuery::searchOf(const RayQuery& ray, PolygonSearch& search) const {
    search.query = &ray;
    search.spotSlope = ray.spotSlope;
    search.transform = ray.hasTransform ? &ray.instanceTransform : nullptr;
    return completeSearch(search);
}

// A search other than a PolygonTree takes a prepared record, copy-constructed from the caller's: no
// default record is built first only to be overwritten.
bool ObjectQuery::nearestHit(const RayQuery& ray, RayHit& hit) const {
    if (!tree_) {
        RayQuery prepared = ray;
        return prepareRay(prepared) && polygons_->nearestHit(prepared, hit);
    }
    PolygonSearch search;
    return searchOf(ray, search) && tree_->nearestHit(PolygonRay(ray, search), hit);
}

bool ObjectQuery::anyHit(const RayQuery& ray) const {
    if (!tree_) {
        RayQuery prepared = ray;
        return prepareRay(prepared) && polygons_->anyHit(prepared);
    }
    PolygonSearch search;
    return searchOf(ray, search) && tree_->anyHit(PolygonRay(ray, search));
}

void ObjectQuery::collectHits(HitList& list, const RayQuery& ray) const {
    if (!tree_) {
        RayQuery prepared = ray;
        if (prepareRay(prepared)) polygons_->collectHits(list, prepared);
        return;
    }
    PolygonSearch search;
    if (searchOf(ray, search)) tree_->collectHits(list, PolygonRay(ray, search));
}

bool ObjectQuery::enterSearch(const RayQuery& outer, PathId sourceId, const InstanceNode& node,
                              PolygonSearch& search, PolygonRay& ray) const {
    outer.currentPath.ids.requireRoom(); // fails as the push onto a copy of the record would
    // A line that misses every polygon's box needs neither the rest of the entry nor the host's
    // answers for the object. (An unbounded ray stays unbounded inside, whatever the scale.)
    const LocalLine line = localLine(outer, node);
    const double far = outer.farDistance < unboundedDistance ? outer.farDistance : HUGE_VAL;
    if (entrySphere_ && entrySphere_->missedBy(line.origin, line.direction, far)) return false;
    enterInstanceRay(outer, line, ray, search.spotSlope);
    search.query = &outer;
    search.entered = true;
    search.enteredId = sourceId;
    search.transform = &node;
    return completeSearch(search);
}

bool ObjectQuery::nearestHitInInstance(const RayQuery& outer, PathId sourceId,
                                       const InstanceNode& node, RayHit& hit) const {
    PolygonSearch search;
    PolygonRay ray(search);
    return enterSearch(outer, sourceId, node, search, ray) && tree_->nearestHit(ray, hit);
}

bool ObjectQuery::anyHitInInstance(const RayQuery& outer, PathId sourceId,
                                   const InstanceNode& node) const {
    PolygonSearch search;
    PolygonRay ray(search);
    return enterSearch(outer, sourceId, node, search, ray) && tree_->anyHit(ray);
}

void ObjectQuery::collectHitsInInstance(HitList& list, const RayQuery& outer, PathId sourceId,
                                        const InstanceNode& node) const {
    PolygonSearch search;
    PolygonRay ray(search);
    if (enterSearch(outer, sourceId, node, search, ray)) tree_->collectHits(list, ray);
}

} // namespace varnix
