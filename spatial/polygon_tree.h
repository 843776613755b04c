// PolygonTree: the R-tree over one geometry group's compact polygons, and the per-polygon steps
// (culling, polygon test, path filters, clip map) that turn a polygon into an accepted hit.
#pragma once

#include "spatial/hit_filters.h"
#include "spatial/intersectable.h"
#include "spatial/object_compact_polygon.h"
#include "spatial/rtree.h"
#include "spatial/rtree_object_intersect.h"
#include "spatial/slot_polygon_corners.h"

#include <memory>
#include <vector>

namespace varnix {

// The ray the polygon traversal copies and shortens: the few fields the box tests read, and the
// full query (paths, spot, clip map) by pointer, so that the nearest traversal does not copy the
// query's paths.
struct PolygonRay {
    double origin[3];
    double direction[3];
    double inverseDirection[3];
    double farDistance;
    const RayQuery* query; // outlives the traversal

    explicit PolygonRay(const RayQuery& q) : farDistance(q.farDistance), query(&q) {
        for (int a = 0; a < 3; ++a) {
            origin[a] = q.origin[a];
            direction[a] = q.direction[a];
            inverseDirection[a] = q.inverseDirection[a];
        }
    }
};

// Element kind of a PolygonTree. Rays come prepared by ObjectQuery (searchObject, clipMap and
// currentPath.object set). Hits are RTreeObjectIntersect; a hit of another type only gets its
// distance. `host` answers the shadow filter and must outlive the tree. The polygon tests read
// `corners`, which must hold the tree's elements (SlotPolygonCorners::build) before the first
// query; key and box, which the build calls, read the records.
struct PolygonElementKind {
    using Element = ObjectCompactPolygon;
    using Ray = PolygonRay;
    using Hit = RayHit;
    using HitList = varnix::HitList;

    const ObjectHostInfo* host = nullptr;
    const SlotPolygonCorners* corners = nullptr;

    // The first corner's coordinate along `axis`.
    float key(const Element& e, int axis) const;
    // Bounds of the current corner positions, widened by 1e-10 on every side.
    Box box(const Element& e) const;
    bool elementNearest(const Element& e, const PolygonRay& ray, RayHit& hit) const;
    bool elementAny(const Element& e, const PolygonRay& ray) const;
    void elementCollect(const Element& e, HitList& list, const PolygonRay& ray) const;
    double hitDistance(const RayHit& hit) const { return hit.distance; }

    // The polygon step into a scratch hit: true when the polygon is hit within the ray's far
    // distance, passes culling, the path filters and the clip map; `scratch` then holds the hit.
    bool step(const Element& e, const PolygonRay& ray, RTreeObjectIntersect& scratch) const;
    // Culling and the polygon test: polygonMiss, polygonFront or polygonBack, with `t`.
    int test(const Element& e, const PolygonRay& ray, double& t) const;
    // The rest of the step for a polygon met at `t` on `side`: filters, then the hit recorded into
    // `scratch`, then the clip map (a clipped polygon leaves `scratch` written but returns false).
    bool accept(const Element& e, const PolygonRay& ray, double t, int side,
                RTreeObjectIntersect& scratch) const;
    // The path filters for polygon `e` (self hit, or the shadow filter for shadow rays); a ray that
    // leaves no polygon passes without a path being built.
    bool passesFilters(const Element& e, const RayQuery& q) const;
    // Writes the hit of polygon `e` met at `t` on `side` into `hit` (path, ray, distance, spot).
    void record(const Element& e, const PolygonRay& ray, double t, int side,
                RTreeObjectIntersect& hit) const;
};

using PolygonRTree = RTree<PolygonElementKind>;

// Immutable once built; its box is the tree's root box.
class PolygonTree final : public Intersectable {
public:
    // Takes over `polygons` (the vector is left empty). `host` must outlive the tree.
    PolygonTree(std::vector<ObjectCompactPolygon>&& polygons, const ObjectHostInfo& host);

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override {
        return tree_.nearestHit(PolygonRay(ray), hit);
    }
    bool anyHit(const RayQuery& ray) const override { return tree_.anyHit(PolygonRay(ray)); }
    void collectHits(HitList& list, const RayQuery& ray) const override {
        tree_.collectHits(list, PolygonRay(ray));
    }

    const PolygonRTree& tree() const { return tree_; }

private:
    // Filled once the tree has arranged its elements; the tree's kind points at it.
    std::unique_ptr<SlotPolygonCorners> corners_;
    PolygonRTree tree_;
};

} // namespace varnix
