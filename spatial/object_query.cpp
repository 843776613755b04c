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
    return prepareRay(prepared) && polygons_->nearestHit(prepared, hit);
}

bool ObjectQuery::anyHit(const RayQuery& ray) const {
    RayQuery prepared = ray;
    return prepareRay(prepared) && polygons_->anyHit(prepared);
}

void ObjectQuery::collectHits(HitList& list, const RayQuery& ray) const {
    RayQuery prepared = ray;
    if (prepareRay(prepared)) polygons_->collectHits(list, prepared);
}

} // namespace varnix
