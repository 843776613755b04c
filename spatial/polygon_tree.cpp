#include "spatial/polygon_tree.h"

#include "framework/host/lwtxtr.h"
#include "framework/host_services.h"
#include "spatial/polygon_math.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>

namespace varnix {

PolygonSearch PolygonSearch::ofRecord(const RayQuery& ray) {
    PolygonSearch s;
    s.query = &ray;
    s.object = ray.currentPath.object;
    s.checkSidedness = ray.checkSidedness;
    s.spotSlope = ray.spotSlope;
    s.transform = ray.hasTransform ? &ray.instanceTransform : nullptr;
    s.geometry = static_cast<const ObjectGeometry*>(ray.searchObject);
    s.clipMap = ray.clipMap;
    return s;
}

void PolygonSearch::currentPath(InstancePath& out) const {
    out = query->currentPath;
    if (entered) out.ids.push(enteredId);
    out.object = object;
}

float PolygonElementKind::key(const Element& e, int axis) const {
    const PolygonRecord& p = *e.record();
    return p.vertexCount > 0 ? cornerPosition(p, 0)[axis] : 0.0f;
}

Box PolygonElementKind::box(const Element& e) const {
    const PolygonRecord& p = *e.record();
    Box b;
    for (int i = 0; i < p.vertexCount; ++i) {
        const float* q = cornerPosition(p, i);
        for (int a = 0; a < 3; ++a) {
            if (i == 0 || q[a] < b.min[a]) b.min[a] = q[a];
            if (i == 0 || q[a] > b.max[a]) b.max[a] = q[a];
        }
    }
    if (p.vertexCount > 0) {
        for (int a = 0; a < 3; ++a) {
            b.min[a] -= 1e-10f;
            b.max[a] += 1e-10f;
        }
    }
    return b;
}

bool PolygonElementKind::step(const Element& e, const PolygonRay& ray,
                              RTreeObjectIntersect& scratch) const {
    double t = 0.0;
    const int side = test(e, ray, t);
    return side != polygonMiss && accept(e, ray, t, side, scratch);
}

int PolygonElementKind::test(const Element& e, const PolygonRay& ray, double& t) const {
    const SlotPolygonCorners::Slot s = corners->slot(e);
    if (s.count < 3) return polygonMiss;
    const bool cull = ray.search->checkSidedness && !s.doubleSided;
    return polygonTestCorners(s.count, s.corners(), s.normal(), e.tag(), ray.origin, ray.direction,
                              ray.farDistance, cull, t);
}

namespace {

// The ray leaves no polygon (a camera or light ray): no candidate can be its own surface.
bool leavesNoPolygon(const RayQuery& q) {
    return !q.shadowRay && q.sourcePath.polygon == nullptr;
}

} // namespace

bool PolygonElementKind::passesFilters(const Element& e, const PolygonSearch& s) const {
    const RayQuery& q = *s.query;
    if (leavesNoPolygon(q)) return true;
    InstancePath candidate;
    s.currentPath(candidate);
    candidate.polygon = e.record();
    if (q.shadowRay) return host && shadowAccept(q.sourcePath, candidate, q.sourceItem, *host);
    return !selfHit(q.sourcePath, candidate);
}

void PolygonElementKind::record(const Element& e, const PolygonRay& ray, double t, int side,
                                RTreeObjectIntersect& hit) const {
    const PolygonSearch& s = *ray.search;
    const PolygonRecord& p = *e.record();
    s.currentPath(hit.path);
    hit.path.polygon = &p;
    for (int a = 0; a < 3; ++a) {
        hit.ray.origin[a] = ray.origin[a];
        hit.ray.direction[a] = ray.direction[a];
    }
    hit.ray.t = t;
    hit.distance = t;
    hit.spotSize = t * s.spotSlope + s.query->spotBase;
    hit.spotSlope = s.spotSlope;
    hit.geometry = s.geometry;
    hit.polygon = &p;
    hit.facingFront = side == polygonFront;
    hit.polygonTag = e.tag();
    hit.hasTransform = false;
    hit.filled = false;
}

bool PolygonElementKind::accept(const Element& e, const PolygonRay& ray, double t, int side,
                                RTreeObjectIntersect& scratch) const {
    const PolygonSearch& s = *ray.search;
    if (!passesFilters(e, s)) return false;
    record(e, ray, t, side, scratch);
    if (s.clipMap) {
        const ShadingHostFunctions none;
        if (s.transform)
            scratch.fillTransformed(none, *s.transform);
        else
            scratch.fillLWPMicroPolygon(none);
        scratch.micropol.txVal = 0.0;
        double value = 0.0;
        const LWTextureFuncs* textures = hostServices.textureFuncs;
        if (textures && textures->evaluate)
            textures->evaluate(s.clipMap, &scratch.micropol, &value);
        if (value >= 0.5) return false;
    }
    return true;
}

bool PolygonElementKind::elementNearest(const Element& e, const PolygonRay& ray,
                                        RayHit& hit) const {
    double t = 0.0;
    const int side = test(e, ray, t);
    if (side == polygonMiss) return false;
    RTreeObjectIntersect* objectHit = objectHitOf(hit);
    if (!ray.search->clipMap) {
        // Nothing but the path filters can reject the polygon, and they run before anything is
        // written: the hit is recorded in place, and no scratch hit is made.
        if (objectHit) return accept(e, ray, t, side, *objectHit);
        if (!passesFilters(e, *ray.search)) return false;
        hit.distance = t;
        return true;
    }
    // The clip map is evaluated on a filled hit, and a clipped polygon must leave `hit` as it was.
    RTreeObjectIntersect scratch;
    if (!accept(e, ray, t, side, scratch)) return false;
    if (objectHit)
        objectHit->assignFrom(scratch);
    else
        hit.distance = scratch.distance;
    return true;
}

bool PolygonElementKind::elementAny(const Element& e, const PolygonRay& ray) const {
    double t = 0.0;
    const int side = test(e, ray, t);
    if (side == polygonMiss) return false;
    if (!ray.search->clipMap) return passesFilters(e, *ray.search);
    RTreeObjectIntersect scratch;
    return accept(e, ray, t, side, scratch);
}

void PolygonElementKind::elementCollect(const Element& e, HitList& list,
                                        const PolygonRay& ray) const {
    double t = 0.0;
    const int side = test(e, ray, t);
    if (side == polygonMiss) return;
    auto hit = std::make_unique<RTreeObjectIntersect>();
    if (accept(e, ray, t, side, *hit)) list.append(std::move(hit));
}

PolygonTree::PolygonTree(std::vector<ObjectCompactPolygon>&& polygons, const ObjectHostInfo& host)
    : corners_(std::make_unique<SlotPolygonCorners>()),
      tree_(std::move(polygons), PolygonElementKind{&host, corners_.get()}) {
    corners_->build(tree_.elements());
    box = tree_.rootBox();
    sphere_ = boundingSphereOf(box, tree_.elementCount(),
                               [&](std::int32_t s) { return tree_.elementScreenBox(s); });
}

bool PolygonTree::nearestHit(const RayQuery& ray, RayHit& hit) const {
    const PolygonSearch search = PolygonSearch::ofRecord(ray);
    return nearestHit(PolygonRay(ray, search), hit);
}

bool PolygonTree::anyHit(const RayQuery& ray) const {
    const PolygonSearch search = PolygonSearch::ofRecord(ray);
    return anyHit(PolygonRay(ray, search));
}

void PolygonTree::collectHits(HitList& list, const RayQuery& ray) const {
    const PolygonSearch search = PolygonSearch::ofRecord(ray);
    collectHits(list, PolygonRay(ray, search));
}

} // namespace varnix
