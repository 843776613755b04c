#include "distribution/surface_emitter_mesh.h"

#include "distribution/host_mesh.h"
#include "framework/plugin_exception.h"
#include "settings/instancer_settings.h"

#include <new>

namespace varnix {

namespace {

// The scan callback only collects handles: nothing that can fail runs inside the host's scan.
struct PolygonHandles {
    std::vector<LWPolID> handles;
    bool outOfMemory = false;
};

int collectPolygon(void* data, LWPolID polygon) noexcept {
    auto* list = static_cast<PolygonHandles*>(data);
    try {
        list->handles.push_back(polygon);
        return 0;
    } catch (const std::bad_alloc&) {
        list->outOfMemory = true;
        return 1;
    }
}

// Appends one polygon's corners; the scan step of the surface emitter.
void readPolygon(LWMeshInfo* frozen, LWPolID polygon, SurfaceEmitterMesh& mesh) {
    const int n = frozen->polSize(frozen, polygon);
    if (n < 3) throw PluginException("RTreeEmitterNode::RTreeEmitterNode: Degenerate polygon!");
    if (n > surfaceMaxPolygonCorners)
        throw PluginException("RTreeEmitterNode::RTreeEmitterNode: Polygon has too many corners!");
    for (int i = 0; i < n; ++i) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        frozen->pntOtherPos(frozen, frozen->polVertex(frozen, polygon, i), p);
        mesh.corners.push_back(Vec3f{p[0], p[1], p[2]});
    }
    mesh.polygons.push_back(polygon);
    mesh.cornerStart.push_back(static_cast<std::uint32_t>(mesh.corners.size()));
}

} // namespace

bool isSurfaceEmitter(const InstancerSettings& instancer, const DistributionHost& host) {
    return instancer.emitterType == EmitterType::Surface && host.itemInfo && host.itemInfo->type &&
           host.itemInfo->type(instancer.item) == LWI_OBJECT && host.objectInfo &&
           host.objectInfo->numPoints && host.objectInfo->numPoints(instancer.item) > 0;
}

bool readSurfaceEmitterMesh(const InstancerSettings& instancer, const DistributionHost& host,
                            SurfaceEmitterMesh& mesh) {
    mesh = SurfaceEmitterMesh{};
    const HostMesh frozen(host.objectInfo, instancer.item, 1);
    if (!frozen || !frozen->scanPolys || !frozen->polSize || !frozen->polVertex ||
        !frozen->pntOtherPos)
        return false;
    PolygonHandles scanned;
    frozen->scanPolys(frozen.get(), &collectPolygon, &scanned);
    if (scanned.outOfMemory) throw std::bad_alloc();

    mesh.polygons.reserve(scanned.handles.size());
    mesh.cornerStart.reserve(scanned.handles.size() + 1);
    mesh.cornerStart.push_back(0);
    try {
        for (LWPolID polygon : scanned.handles)
            rethrowInContext("Exception thrown in SurfaceScaner::PolygonScan",
                             [&] { readPolygon(frozen.get(), polygon, mesh); });
    } catch (...) {
        mesh = SurfaceEmitterMesh{};
        throw;
    }
    return true;
}

} // namespace varnix
