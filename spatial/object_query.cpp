#include "spatial/object_query.h"

#include <utility>

namespace varnix {

ObjectQuery::ObjectQuery(std::unique_ptr<Intersectable> polygons, const ObjectGeometry* geometry,
                         LWItemID item, const ObjectHostInfo& host)
    : polygons_(std::move(polygons)), geometry_(geometry), item_(item), host_(host) {
    box = polygons_->box;
}

bool ObjectQuery::prepareRay(RayQuery& ray) const {
    ray.searchObject = geometry_;
    ray.clipMap = host_.clipMap(item_);
    ray.currentPath.object = item_;
    if (ray.shadowRay) return shadowAccept(ray.sourcePath, ray.currentPath, ray.sourceItem, host_);
    return !selfHit(ray.sourcePath, ray.currentPath);
}

// The prepared ray is copy-constructed from the caller's: no default record is built first only to
// be overwritten.
bool ObjectQuery::nearestHit(const RayQuery& ray, RayHit& hit) const {
    RayQuery prepared = ray;
    return nearestHitOwned(prepared, hit);
}

bool ObjectQuery::anyHit(const RayQuery& ray) const {
    RayQuery prepared = ray;
    return anyHitOwned(prepared);
}

void ObjectQuery::collectHits(HitList& list, const RayQuery& ray) const {
    RayQuery prepared = ray;
    collectHitsOwned(list, prepared);
}

bool ObjectQuery::nearestHitOwned(RayQuery& ray, RayHit& hit) const {
    return prepareRay(ray) && polygons_->nearestHit(ray, hit);
}

bool ObjectQuery::anyHitOwned(RayQuery& ray) const {
    return prepareRay(ray) && polygons_->anyHit(ray);
}

void ObjectQuery::collectHitsOwned(HitList& list, RayQuery& ray) const {
    if (prepareRay(ray)) polygons_->collectHits(list, ray);
}

} // namespace varnix
