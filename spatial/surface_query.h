// SurfaceQuery: the instances of a surface emitter in one geometry group, answered without ever
// storing them. An R-tree holds one RTreeEmitterNode per emitter polygon; when a ray reaches a
// polygon, its patches are refined cell by cell along the ray, front to back, and each leaf cell
// the ray can reach becomes an instance that is queried and forgotten.
#pragma once

#include "distribution/surface_cells.h"
#include "distribution/surface_emitter_mesh.h"
#include "spatial/hit_filters.h"
#include "spatial/instance_path.h"
#include "spatial/intersectable.h"
#include "spatial/rtree.h"

#include <cstdint>
#include <memory>

namespace varnix {

// One emitter polygon in the tree: its index in the emitter mesh. Everything else (corners,
// handle) is read from the mesh, and the representative bounds are the same for every polygon of
// a group, so a tree element is four bytes.
struct RTreeEmitterNode {
    std::uint32_t polygon;
};

// Cells on the refinement stack of one patch at most: the whole patch, then three quarters left
// behind on each level of the descent. A push beyond it would mean a cell that never becomes a
// leaf, which the grid rules out; it fails loudly instead.
inline constexpr int surfaceCellStackCapacity = 1 + 3 * surfaceCellSplitDepth;

// What every polygon of one surface query shares. Read-only once built.
struct SurfaceEmitterShared {
    std::shared_ptr<const SurfaceEmitterMesh> mesh; // the instancer's polygons
    const Intersectable* group = nullptr; // the geometry every instance shows (not owned)
    Box bounds;                           // union of the group's boxes over all representatives
    PathId instancerId = 0;               // the instancer, as the path id of this level
    const void* instancer = nullptr;      // the ray's search object at this level
    const ObjectHostInfo* host = nullptr; // for the level's shadow and self-hit filter
};

// Element kind of the polygon tree. Keys and boxes come from the emitter mesh; the per-element
// queries refine the polygon's cells along the ray.
struct SurfaceElementKind {
    using Element = RTreeEmitterNode;
    using Ray = RayQuery;
    using Hit = RayHit;
    using HitList = varnix::HitList;

    const SurfaceEmitterShared* shared = nullptr;

    // The polygon's first corner along `axis`.
    float key(const Element& e, int axis) const;
    // The box of the polygon's corners offset by the representative bounds (every instance on
    // the polygon lies in it).
    Box box(const Element& e) const;
    bool elementNearest(const Element& e, const RayQuery& ray, RayHit& hit) const;
    bool elementAny(const Element& e, const RayQuery& ray) const;
    void elementCollect(const Element& e, HitList& list, const RayQuery& ray) const;
    double hitDistance(const RayHit& hit) const { return hit.distance; }
};

using SurfaceRTree = RTree<SurfaceElementKind>;

// Owned by the frame's instance set; immutable while rendering, queried concurrently.
//
// A hit on one of its instances carries, after the ids of the levels above, the instancer's id,
// the patch index, the cell's uMin and vMin (each times 4e9, truncated) and the polygon handle,
// so that no two instances share a path and the self-hit rule tells neighbours apart.
class SurfaceQuery final : public Intersectable {
public:
    // `mesh`: the instancer's emitter polygons (shared with its other groups' queries).
    // `group`: the first representative's geometry of this group (not null; not owned; must
    // outlive the query). `bounds`: the union of this group's boxes over every representative,
    // which makes every cell's box contain its instance. `instancer`: the instancer object, used
    // only as an identity. `host` must outlive the query.
    SurfaceQuery(std::shared_ptr<const SurfaceEmitterMesh> mesh, const Intersectable* group,
                 const Box& bounds, const void* instancer, const ObjectHostInfo& host);

    // Copy the ray, make the instancer its search object and push the instancer's id, apply the
    // object-level filter (shadowAccept for shadow rays, else not selfHit), then forward to the
    // polygon tree. "HardStack Full!" when the path has no room for this level's ids.
    bool nearestHit(const RayQuery& ray, RayHit& hit) const override;
    bool anyHit(const RayQuery& ray) const override;
    void collectHits(HitList& list, const RayQuery& ray) const override;

    const SurfaceRTree& tree() const { return tree_; }

private:
    bool prepareRay(const RayQuery& ray, RayQuery& prepared) const;

    SurfaceEmitterShared shared_; // before the tree, whose kind points at it
    SurfaceRTree tree_;
};

} // namespace varnix
