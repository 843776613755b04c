#include "spatial/object_query.h"

#include <utility>

namespace varnix {

ObjectQuery::ObjectQuery(std::unique_ptr<Intersectable> polygons, const ObjectGeometry* geometry,
                         LWItemID item, const ObjectHostInfo& host)
    : polygons_(std::move(polygons)), geometry_(geometry), item_(item), host_(host) {
    box = polygons_->box;
}

bool ObjectQuery::prepareRay(const RayQuery& ray, RayQuery& prepared) const {
    prepared = ray;
    prepared.searchObject = geometry_;
    prepared.clipMap = host_.clipMap(item_);
    prepared.currentPath.object = item_;
    if (prepared.shadowRay)
        return shadowAccept(prepared.sourcePath, prepared.currentPath, prepared.sourceItem, host_);
    return !selfHit(prepared.sourcePath, prepared.currentPath);
}

bool ObjectQuery::nearestHit(const RayQuery& ray, RayHit& hit) const {
    RayQuery prepared;
    if (!prepareRay(ray, prepared)) return false;
    return polygons_->nearestHit(prepared, hit);
}

bool ObjectQuery::anyHit(const RayQuery& ray) const {
    RayQuery prepared;
    if (!prepareRay(ray, prepared)) return false;
    return polygons_->anyHit(prepared);
}

void ObjectQuery::collectHits(HitList& list, const RayQuery& ray) const {
    RayQuery prepared;
    if (!prepareRay(ray, prepared)) return;
    polygons_->collectHits(list, prepared);
}

} // namespace varnix
