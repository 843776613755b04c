// Small meshes built straight into an ObjectGeometry (no host), for the geometry and intersection
// tests.
#pragma once

#include "spatial/object_geometry.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace varnix::test {

struct Corner3 {
    float x, y, z;
};

inline LWSurfaceID surfaceHandle(std::uintptr_t n) {
    return reinterpret_cast<LWSurfaceID>(n);
}

// Points (base position = current position unless `base` is given, ids 1, 2, ...) and polygons
// as point indices; every polygon on surface 1 with `shape`.
inline std::unique_ptr<ObjectGeometry>
makeGeometry(const std::vector<Corner3>& points,
             const std::vector<std::vector<std::int32_t>>& polygons, SurfaceShape shape = {},
             const std::vector<Corner3>& base = {}) {
    MeshArrays mesh;
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointRecord r{};
        const Corner3 p = points[i];
        const Corner3 b = base.empty() ? p : base[i];
        r.position[0] = p.x, r.position[1] = p.y, r.position[2] = p.z;
        r.basePosition[0] = b.x, r.basePosition[1] = b.y, r.basePosition[2] = b.z;
        r.id = reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(i + 1));
        mesh.points.push_back(r);
    }
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        mesh.corners.push_back(polygons[i]);
        mesh.polygonIds.push_back(reinterpret_cast<LWPolID>(static_cast<std::uintptr_t>(i + 1)));
        mesh.surfaces.push_back(surfaceHandle(1));
    }
    auto g = std::make_unique<ObjectGeometry>();
    g->item = reinterpret_cast<LWItemID>(std::uintptr_t{0x10000000});
    buildObjectGeometry(*g, mesh, [shape](LWSurfaceID) { return shape; });
    return g;
}

} // namespace varnix::test
