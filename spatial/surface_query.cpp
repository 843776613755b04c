#include "spatial/surface_query.h"

#include "framework/plugin_exception.h"
#include "spatial/ray_box.h"
#include "spatial/render_instance.h"
#include "spatial/rtree_build.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace varnix {

namespace {

// A cell corner as a path id: the corner times 4e9, truncated toward zero. Leaf corners are
// multiples of 1/8, so distinct corners give distinct ids.
constexpr double cellCornerIdScale = 4e9;

PathId cellCornerId(float corner) {
    return static_cast<PathId>(
        static_cast<std::int64_t>(static_cast<double>(corner) * cellCornerIdScale));
}

PathId polygonId(const SurfaceEmitterMesh& mesh, std::uint32_t polygon) {
    return reinterpret_cast<PathId>(mesh.polygons[polygon]);
}

// The refinement stack of one patch: last in, first out.
class CellStack {
public:
    void push(const SurfaceCell& cell) {
        if (size_ >= surfaceCellStackCapacity)
            throw PluginException("SurfaceQuery: Cell stack full!");
        cells_[size_++] = cell;
    }
    SurfaceCell pop() { return cells_[--size_]; }
    bool empty() const { return size_ == 0; }

private:
    SurfaceCell cells_[surfaceCellStackCapacity];
    int size_ = 0;
};

// The box every instance of `cell` lies in: its corners' box offset by the representative
// bounds, grown like a tree element's box so that rounding never turns away a hit on its face.
Box cellBox(const SurfacePatch& patch, const SurfaceCell& cell, const Box& bounds) {
    Box corners;
    cellCornerBounds(patch, cell, corners.min, corners.max);
    return rtreeElementBox(offsetBox(corners, bounds));
}

// The cell traversal of one polygon: every patch, last first, is refined front to back along
// `ray` (the caller's own copy, which `leaf` may shorten or push onto; the box tests read its far
// distance as it is at each cell). Cells without area or whose box the ray
// misses within its current far distance are dropped; every leaf left is handed to
// leaf(patch index, cell, instance node), and the walk stops when that returns true.
template <class Leaf>
bool refineCells(const SurfaceEmitterShared& shared, std::uint32_t polygon, RayQuery& ray,
                 Leaf&& leaf) {
    const SurfaceEmitterMesh& mesh = *shared.mesh;
    const int n = mesh.cornerCount(polygon);
    const Vec3f* corners = mesh.cornersOf(polygon);
    const Vec3f centre = polygonCentre(corners, n);
    const std::uint32_t key = surfacePolygonKey(mesh.polygons[polygon]);
    const Vec3f direction{static_cast<float>(ray.direction[0]),
                          static_cast<float>(ray.direction[1]),
                          static_cast<float>(ray.direction[2])};
    for (int i = n - 1; i >= 0; --i) {
        const SurfacePatch patch = surfacePatch(corners, n, i, centre);
        // A ray along the patch's u or v edge (dot product 0) walks that direction descending.
        const bool uAscending = dot(direction, patch.previousMid - patch.centre) > 0.0f;
        const bool vAscending = dot(direction, patch.nextMid - patch.centre) > 0.0f;
        CellStack stack;
        stack.push(wholePatchCell(uAscending, vAscending));
        while (!stack.empty()) {
            const SurfaceCell cell = stack.pop();
            if (cellIsEmpty(cell)) continue;
            double entry;
            if (!rayHitsBox(cellBox(patch, cell, shared.bounds), ray.origin, ray.direction,
                            ray.inverseDirection, ray.farDistance, entry))
                continue;
            if (cellIsLeaf(cell)) {
                const InstanceNode node =
                    surfaceInstanceNode(cellCentre(patch, cell), surfaceCellRandom(i, key, cell));
                if (leaf(i, cell, node)) return true;
                continue;
            }
            SurfaceCell quarters[4];
            splitCell(cell, quarters);
            for (const SurfaceCell& quarter : quarters)
                stack.push(quarter);
        }
    }
    return false;
}

// The ids of one leaf's level, pushed onto `ray`'s current path: patch index, then the cell's
// quantised uMin and vMin. "HardStack Full!" when there is no room.
void pushCellIds(RayQuery& ray, int patch, const SurfaceCell& cell) {
    ray.currentPath.ids.push(static_cast<PathId>(patch));
    ray.currentPath.ids.push(cellCornerId(cell.uMin));
    ray.currentPath.ids.push(cellCornerId(cell.vMin));
}

void popCellIds(RayQuery& ray) {
    for (int k = 0; k < 3; ++k)
        ray.currentPath.ids.pop();
}

} // namespace

float SurfaceElementKind::key(const Element& e, int axis) const {
    const Vec3f first = *shared->mesh->cornersOf(e.polygon);
    return axis == 0 ? first.x : axis == 1 ? first.y : first.z;
}

Box SurfaceElementKind::box(const Element& e) const {
    const SurfaceEmitterMesh& mesh = *shared->mesh;
    const Vec3f* corners = mesh.cornersOf(e.polygon);
    Box hull;
    for (int i = 0; i < mesh.cornerCount(e.polygon); ++i) {
        const float p[3] = {corners[i].x, corners[i].y, corners[i].z};
        include(hull, p);
    }
    return rtreeElementBox(offsetBox(hull, shared->bounds));
}

bool SurfaceElementKind::elementNearest(const Element& e, const RayQuery& ray,
                                        RayHit& hit) const {
    const PathId id = polygonId(*shared->mesh, e.polygon);
    RayQuery copy = ray; // its far distance shrinks to every hit found
    bool found = false;
    refineCells(*shared, e.polygon, copy,
                [&](int patch, const SurfaceCell& cell, const InstanceNode& node) {
                    pushCellIds(copy, patch, cell);
                    if (instanceNearestHit(id, *shared->group, node, copy, hit)) {
                        found = true;
                        copy.farDistance = hit.distance;
                    }
                    popCellIds(copy);
                    return false;
                });
    return found;
}

bool SurfaceElementKind::elementAny(const Element& e, const RayQuery& ray) const {
    const PathId id = polygonId(*shared->mesh, e.polygon);
    RayQuery copy = ray;
    return refineCells(*shared, e.polygon, copy,
                       [&](int patch, const SurfaceCell& cell, const InstanceNode& node) {
                           pushCellIds(copy, patch, cell);
                           const bool hit = instanceAnyHit(id, *shared->group, node, copy);
                           popCellIds(copy);
                           return hit;
                       });
}

void SurfaceElementKind::elementCollect(const Element& e, HitList& list,
                                        const RayQuery& ray) const {
    const PathId id = polygonId(*shared->mesh, e.polygon);
    RayQuery copy = ray;
    refineCells(*shared, e.polygon, copy,
                [&](int patch, const SurfaceCell& cell, const InstanceNode& node) {
                    pushCellIds(copy, patch, cell);
                    instanceCollectHits(id, *shared->group, node, list, copy);
                    popCellIds(copy);
                    return false;
                });
}

SurfaceQuery::SurfaceQuery(std::shared_ptr<const SurfaceEmitterMesh> mesh,
                           const Intersectable* group, const Box& bounds, const void* instancer,
                           const ObjectHostInfo& host)
    : shared_{std::move(mesh),
              group,
              bounds,
              reinterpret_cast<PathId>(instancer),
              instancer,
              &host},
      tree_(SurfaceElementKind{&shared_}) {
    std::vector<RTreeEmitterNode> nodes(shared_.mesh->polygonCount());
    for (std::size_t k = 0; k < nodes.size(); ++k)
        nodes[k].polygon = static_cast<std::uint32_t>(k);
    tree_.build(std::move(nodes));
    box = tree_.rootBox();
}

bool SurfaceQuery::prepareRay(const RayQuery& ray, RayQuery& prepared) const {
    prepared = ray;
    prepared.searchObject = shared_.instancer;
    prepared.currentPath.ids.push(shared_.instancerId);
    if (prepared.shadowRay)
        return shadowAccept(prepared.sourcePath, prepared.currentPath, prepared.sourceItem,
                            *shared_.host);
    return !selfHit(prepared.sourcePath, prepared.currentPath);
}

bool SurfaceQuery::nearestHit(const RayQuery& ray, RayHit& hit) const {
    RayQuery prepared;
    return prepareRay(ray, prepared) && tree_.nearestHit(prepared, hit);
}

bool SurfaceQuery::anyHit(const RayQuery& ray) const {
    RayQuery prepared;
    return prepareRay(ray, prepared) && tree_.anyHit(prepared);
}

void SurfaceQuery::collectHits(HitList& list, const RayQuery& ray) const {
    RayQuery prepared;
    if (prepareRay(ray, prepared)) tree_.collectHits(list, prepared);
}

} // namespace varnix
