// PolygonTree: the R-tree over one geometry group's compact polygons, and the per-polygon steps
// (culling, polygon test, path filters, clip map) that turn a polygon into an accepted hit.
#pragma once

#include "spatial/bounding_sphere.h"
#include "spatial/hit_filters.h"
#include "spatial/intersectable.h"
#include "spatial/object_compact_polygon.h"
#include "spatial/rtree.h"
#include "spatial/rtree_object_intersect.h"
#include "spatial/slot_polygon_corners.h"

#include <memory>
#include <vector>

namespace varnix {

// What the polygon steps read of a query besides the ray's geometry. Made by ObjectQuery for each
// search of its tree, so that neither an instance entry nor the object entry copies the whole ray
// record: the record's unchanged fields are read through `query`, and those that the levels below
// the record change are held here. Lives on the stack of the query that made it.
struct PolygonSearch {
    // The record: shadowRay, sourceItem, sourcePath and spotBase, and the current path above.
    const RayQuery* query = nullptr;
    // `enteredId` is pushed onto query->currentPath.ids (an instance entered after the record);
    // the stack has room for it (checked on entry).
    bool entered = false;
    PathId enteredId = 0;
    LWItemID object = LWITEM_NULL; // the current path's object
    bool checkSidedness = true;
    double spotSlope = 0.0;                  // in the space of the polygons
    const InstanceNode* transform = nullptr; // of the innermost instance entered, or null for none
    const ObjectGeometry* geometry = nullptr;
    LWTextureID clipMap = nullptr;

    // The search of a record that ObjectQuery prepared (searchObject, clipMap and
    // currentPath.object set). `ray` must outlive it.
    static PolygonSearch ofRecord(const RayQuery& ray);

    // The current path of the search's level: the record's, with enteredId pushed and `object`.
    void currentPath(InstancePath& out) const;
};

// The ray the polygon traversal copies and shortens: the few fields the box tests read, and the
// rest of the query by pointer, so that the nearest traversal does not copy the query's paths.
struct PolygonRay : RayGeometry {
    const PolygonSearch* search; // outlives the traversal

    // Geometry left unset: written by whoever makes the ray (an instance entry).
    explicit PolygonRay(const PolygonSearch& s) : search(&s) {}
    // The geometry of `q`.
    PolygonRay(const RayQuery& q, const PolygonSearch& s) : search(&s) {
        for (int a = 0; a < 3; ++a) {
            origin[a] = q.origin[a];
            direction[a] = q.direction[a];
            inverseDirection[a] = q.inverseDirection[a];
        }
        farDistance = q.farDistance;
    }
};

// Element kind of a PolygonTree. Rays carry their PolygonSearch (made by ObjectQuery). Hits are
// RTreeObjectIntersect; a hit of another type only gets its distance. `host` answers the shadow
// filter and must outlive the tree. The polygon tests read `corners`, which must hold the tree's
// elements (SlotPolygonCorners::build) before the first query; key and box, which the build calls,
// read the records.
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
    bool passesFilters(const Element& e, const PolygonSearch& s) const;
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

    // Queries with a record that ObjectQuery prepared (PolygonSearch::ofRecord).
    bool nearestHit(const RayQuery& ray, RayHit& hit) const override;
    bool anyHit(const RayQuery& ray) const override;
    void collectHits(HitList& list, const RayQuery& ray) const override;

    // Queries with a ray whose search the caller made.
    bool nearestHit(const PolygonRay& ray, RayHit& hit) const { return tree_.nearestHit(ray, hit); }
    bool anyHit(const PolygonRay& ray) const { return tree_.anyHit(ray); }
    void collectHits(HitList& list, const PolygonRay& ray) const { tree_.collectHits(list, ray); }

    const PolygonRTree& tree() const { return tree_; }
    // Holds every polygon's screening box: a ray that misses it has no polygon to test.
    const BoundingSphere* sphere() const override { return &sphere_; }

private:
    // Filled once the tree has arranged its elements; the tree's kind points at it.
    std::unique_ptr<SlotPolygonCorners> corners_;
    PolygonRTree tree_;
    BoundingSphere sphere_;
};

} // namespace varnix
