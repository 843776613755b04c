// The polygons a surface emitter covers with instances, read once per frame from the instancer
// item's frozen mesh, and the enumeration of every instance on them.
#pragma once

#include "distribution/distribution_context.h"
#include "distribution/instance_node.h"
#include "distribution/surface_cells.h"
#include "framework/host/lwtypes.h"
#include "vecmath/matrix34.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnix {

struct InstancerSettings;

// Every polygon of the emitter in the host's scan order, with its corners' world positions. Read
// under the renderer's lock, then shared read-only by the surface queries of all geometry groups
// of one instancer (which keep it alive) and read concurrently by render threads.
struct SurfaceEmitterMesh {
    std::vector<Vec3f> corners;            // every polygon's corners, back to back
    std::vector<std::uint32_t> cornerStart; // polygon k: corners[cornerStart[k] .. [k + 1])
    std::vector<LWPolID> polygons;          // host handles, valid for the frame

    std::size_t polygonCount() const { return polygons.size(); }
    int cornerCount(std::size_t k) const {
        return static_cast<int>(cornerStart[k + 1] - cornerStart[k]);
    }
    const Vec3f* cornersOf(std::size_t k) const { return corners.data() + cornerStart[k]; }
    // Instances on the mesh: 64 per polygon corner.
    std::uint64_t instanceCount() const {
        return static_cast<std::uint64_t>(corners.size()) * surfaceCellsPerPatch;
    }
};

// Most corners one polygon may have; more would not fit the object format (LWO2 allows 1023).
inline constexpr int surfaceMaxPolygonCorners = 1023;

// True when `instancer` is a surface emitter as the render path runs one: "Surface" emitter type
// on an object item with points.
bool isSurfaceEmitter(const InstancerSettings& instancer, const DistributionHost& host);

// Reads the instancer item's frozen mesh: every polygon's handle and corner positions at the
// host's time (pntOtherPos: world space). Returns false (and leaves `mesh` empty) when the host
// has no mesh for the item. A polygon with fewer than three corners fails the whole read:
// "RTreeEmitterNode::RTreeEmitterNode: Degenerate polygon!" is shown and
// "Exception thrown in SurfaceScaner::PolygonScan" thrown (PluginException); so is a polygon with
// more than surfaceMaxPolygonCorners corners ("... Polygon has too many corners!"). No lock, no
// module-wide state.
bool readSurfaceEmitterMesh(const InstancerSettings& instancer, const DistributionHost& host,
                            SurfaceEmitterMesh& mesh);

// Calls visit(polygon index, patch index, leaf cell, instance node) for every instance on `mesh`:
// polygons in scan order, patches 0 .. n-1 of each, and the 64 cells of each patch in the order
// of surfaceLeafCells (rows of v, u fastest).
template <class Visit> void forEachSurfaceInstance(const SurfaceEmitterMesh& mesh, Visit&& visit) {
    const auto& leaves = surfaceLeafCells();
    for (std::size_t k = 0; k < mesh.polygonCount(); ++k) {
        const int n = mesh.cornerCount(k);
        const Vec3f* corners = mesh.cornersOf(k);
        const Vec3f centre = polygonCentre(corners, n);
        const std::uint32_t key = surfacePolygonKey(mesh.polygons[k]);
        for (int i = 0; i < n; ++i) {
            const SurfacePatch patch = surfacePatch(corners, n, i, centre);
            for (const SurfaceCell& cell : leaves)
                visit(k, i, cell,
                      surfaceInstanceNode(cellCentre(patch, cell), surfaceCellRandom(i, key, cell)));
        }
    }
}

} // namespace varnix
