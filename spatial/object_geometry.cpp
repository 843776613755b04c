#include "spatial/object_geometry.h"

#include "framework/host/lwmeshes.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host_services.h"
#include "spatial/polygon_math.h"
#include "spatial/rtree_object_intersect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace varnix {

namespace {

constexpr LWID surfTag = (LWID('S') << 24) | (LWID('U') << 16) | (LWID('R') << 8) | LWID('F');

} // namespace

void buildObjectGeometry(ObjectGeometry& g, const MeshArrays& mesh,
                         const std::function<SurfaceShape(LWSurfaceID)>& shape) {
    const auto pointCount = static_cast<std::int32_t>(mesh.points.size());
    const auto polygonCount = static_cast<std::int32_t>(mesh.corners.size());
    std::size_t cornerTotal = 0;
    for (const auto& c : mesh.corners) {
        cornerTotal += c.size();
        for (std::int32_t index : c)
            if (index < 0 || index >= pointCount)
                throw std::out_of_range("polygon corner outside the mesh's points");
    }

    auto points = std::make_unique<PointRecord[]>(static_cast<std::size_t>(pointCount));
    auto polygons = std::make_unique<PolygonRecord[]>(static_cast<std::size_t>(polygonCount));
    auto corners = std::make_unique<VertexRecord[]>(cornerTotal);
    std::copy(mesh.points.begin(), mesh.points.end(), points.get());

    // Corners point into the shared points; surfaces are asked once each.
    std::map<LWSurfaceID, SurfaceShape> shapes;
    std::vector<double> smoothingCosine(static_cast<std::size_t>(polygonCount));
    std::size_t next = 0;
    for (std::int32_t i = 0; i < polygonCount; ++i) {
        PolygonRecord& p = polygons[static_cast<std::size_t>(i)];
        const auto& c = mesh.corners[static_cast<std::size_t>(i)];
        p.vertices = corners.get() + next;
        p.vertexCount = static_cast<std::int32_t>(c.size());
        for (std::size_t k = 0; k < c.size(); ++k)
            corners[next + k].point = &points[static_cast<std::size_t>(c[k])];
        next += c.size();
        p.id = i < static_cast<std::int32_t>(mesh.polygonIds.size())
                   ? mesh.polygonIds[static_cast<std::size_t>(i)]
                   : nullptr;
        p.surface = i < static_cast<std::int32_t>(mesh.surfaces.size())
                        ? mesh.surfaces[static_cast<std::size_t>(i)]
                        : nullptr;
        auto found = shapes.find(p.surface);
        if (found == shapes.end()) found = shapes.emplace(p.surface, shape(p.surface)).first;
        p.doubleSided = found->second.doubleSided;
        p.smoothed = found->second.smoothingAngle != 0.0;
        smoothingCosine[static_cast<std::size_t>(i)] = std::cos(found->second.smoothingAngle);
    }

    // Face normals once, and the polygons adjacent to each point (one entry per corner).
    std::vector<float> normals(3 * static_cast<std::size_t>(polygonCount));
    for (std::int32_t i = 0; i < polygonCount; ++i)
        faceNormal(polygons[static_cast<std::size_t>(i)],
                   &normals[3 * static_cast<std::size_t>(i)]);
    std::vector<std::int32_t> adjacencyStart(static_cast<std::size_t>(pointCount) + 1, 0);
    for (const auto& c : mesh.corners)
        for (std::int32_t index : c)
            ++adjacencyStart[static_cast<std::size_t>(index) + 1];
    for (std::int32_t k = 0; k < pointCount; ++k)
        adjacencyStart[static_cast<std::size_t>(k) + 1] +=
            adjacencyStart[static_cast<std::size_t>(k)];
    std::vector<std::int32_t> adjacency(cornerTotal);
    {
        std::vector<std::int32_t> fill(adjacencyStart.begin(), adjacencyStart.end() - 1);
        for (std::int32_t i = 0; i < polygonCount; ++i)
            for (std::int32_t index : mesh.corners[static_cast<std::size_t>(i)])
                adjacency[static_cast<std::size_t>(fill[static_cast<std::size_t>(index)]++)] = i;
    }

    // Smoothing: strictly within the angle, so polygons at exactly the angle stay apart.
    for (std::int32_t i = 0; i < polygonCount; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const float* n = &normals[3 * ui];
        const auto& c = mesh.corners[ui];
        for (std::size_t k = 0; k < c.size(); ++k) {
            float sum[3] = {n[0], n[1], n[2]};
            const auto point = static_cast<std::size_t>(c[k]);
            for (auto a = adjacencyStart[point]; a < adjacencyStart[point + 1]; ++a) {
                const std::int32_t q = adjacency[static_cast<std::size_t>(a)];
                if (q == i) continue;
                const float* m = &normals[3 * static_cast<std::size_t>(q)];
                const float dot = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
                if (static_cast<double>(dot) > smoothingCosine[ui])
                    sum[0] += m[0], sum[1] += m[1], sum[2] += m[2];
            }
            normalizeOrUp(sum);
            float* out = polygons[ui].vertices[k].normal;
            out[0] = sum[0], out[1] = sum[1], out[2] = sum[2];
        }
    }

    g.points = std::move(points);
    g.pointCount = pointCount;
    g.polygons = std::move(polygons);
    g.polygonCount = polygonCount;
    g.corners = std::move(corners);
    g.polygonsBuilt = true;
}

std::string surfaceObjectName(const std::string& itemName) {
    std::string name = itemName;
    // A clone number: "Name (2)".
    if (!name.empty() && name.back() == ')') {
        const std::size_t open = name.rfind('(');
        if (open != std::string::npos && open > 0 && name[open - 1] == ' ') name.erase(open - 1);
    }
    // A layer suffix: "Name:Layer2"; digits count only from index 7 on.
    std::size_t digits = name.size();
    while (digits > 7 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits < name.size() && digits >= 6 && name.compare(digits - 6, 6, ":Layer") == 0)
        name.erase(digits - 6);
    return name;
}

LWSurfaceID lookupSurface(const char* surfaceName, const std::string& itemName) {
    const LWSurfaceFuncs* surfaces = hostServices.surfaceFuncs;
    if (!surfaces || !surfaces->byName || !surfaceName) return nullptr;
    const std::string objectName = surfaceObjectName(itemName);
    LWSurfaceID* list = surfaces->byName(surfaceName, objectName.c_str());
    if (!list || !list[0]) list = surfaces->byName(surfaceName, nullptr);
    return list ? list[0] : nullptr;
}

namespace {

struct ScanIds {
    std::vector<LWPntID> points;
    std::vector<LWPolID> polygons;
};

int collectPoint(void* data, LWPntID id) {
    static_cast<ScanIds*>(data)->points.push_back(id);
    return 0;
}
int collectPolygon(void* data, LWPolID id) {
    static_cast<ScanIds*>(data)->polygons.push_back(id);
    return 0;
}

SurfaceShape hostSurfaceShape(LWSurfaceID surface) {
    SurfaceShape s;
    const LWSurfaceFuncs* surfaces = hostServices.surfaceFuncs;
    if (!surface || !surfaces) return s;
    if (surfaces->getFlt)
        if (const double* angle = surfaces->getFlt(surface, SURF_SMOOTHING_ANGLE))
            s.smoothingAngle = *angle;
    if (surfaces->getInt)
        s.doubleSided = surfaces->getInt(surface, SURF_SIDEDNESS) == SURF_SIDE_DOUBLE;
    return s;
}

// Reads the frozen mesh into arrays; false without a mesh. The mesh record is destroyed here.
bool readMesh(LWItemID item, const std::string& itemName, MeshArrays& out) {
    const LWObjectInfo* objects = hostServices.objectInfo;
    if (!objects || !objects->meshInfo) return false;
    LWMeshInfoID mesh = objects->meshInfo(item, 1);
    if (!mesh) return false;
    struct Release {
        LWMeshInfoID mesh;
        ~Release() {
            if (mesh->destroy) mesh->destroy(mesh);
        }
    } release{mesh};

    ScanIds ids;
    ids.points.reserve(static_cast<std::size_t>(std::max(0, mesh->numPoints(mesh))));
    ids.polygons.reserve(static_cast<std::size_t>(std::max(0, mesh->numPolygons(mesh))));
    mesh->scanPoints(mesh, collectPoint, &ids);
    mesh->scanPolys(mesh, collectPolygon, &ids);

    // Point ids sorted (as unsigned values) for the corners' binary search.
    std::vector<std::pair<std::uintptr_t, std::int32_t>> pointIndex(ids.points.size());
    out.points.resize(ids.points.size());
    for (std::size_t i = 0; i < ids.points.size(); ++i) {
        PointRecord& r = out.points[i];
        r.id = ids.points[i];
        mesh->pntBasePos(mesh, r.id, r.basePosition);
        mesh->pntOtherPos(mesh, r.id, r.position);
        pointIndex[i] = {reinterpret_cast<std::uintptr_t>(r.id), static_cast<std::int32_t>(i)};
    }
    std::sort(pointIndex.begin(), pointIndex.end());

    std::map<std::string, LWSurfaceID> surfaceByName;
    out.corners.resize(ids.polygons.size());
    out.polygonIds = ids.polygons;
    out.surfaces.resize(ids.polygons.size());
    for (std::size_t i = 0; i < ids.polygons.size(); ++i) {
        const LWPolID polygon = ids.polygons[i];
        const int size = std::max(0, mesh->polSize(mesh, polygon));
        auto& corners = out.corners[i];
        corners.reserve(static_cast<std::size_t>(size));
        for (int k = 0; k < size; ++k) {
            const auto key = reinterpret_cast<std::uintptr_t>(mesh->polVertex(mesh, polygon, k));
            const auto it = std::lower_bound(
                pointIndex.begin(), pointIndex.end(), key,
                [](const auto& entry, std::uintptr_t v) { return entry.first < v; });
            // A corner naming no scanned point is left out rather than read from nowhere.
            if (it != pointIndex.end() && it->first == key) corners.push_back(it->second);
        }
        const char* tag = mesh->polTag ? mesh->polTag(mesh, polygon, surfTag) : nullptr;
        const std::string name = tag ? tag : "";
        auto found = surfaceByName.find(name);
        if (found == surfaceByName.end())
            found = surfaceByName.emplace(name, tag ? lookupSurface(tag, itemName) : nullptr).first;
        out.surfaces[i] = found->second;
    }
    return true;
}

} // namespace

void loadObjectGeometry(ObjectGeometry& g, LWItemID item) {
    g.item = item;
    g.polygonsBuilt = false;
    const LWItemInfo* items = hostServices.itemInfo;
    const char* rawName = items && items->name ? items->name(item) : nullptr;
    const std::string itemName = rawName ? rawName : "";

    MeshArrays mesh;
    if (readMesh(item, itemName, mesh)) buildObjectGeometry(g, mesh, hostSurfaceShape);

    // Axes at the current time.
    if (items && items->param) {
        const LWTime time = hostServices.timeInfo ? hostServices.timeInfo->time : 0.0;
        const LWItemParam axes[3] = {LWIP_RIGHT, LWIP_UP, LWIP_FORWARD};
        double m[9];
        for (int c = 0; c < 3; ++c) {
            LWDVector v = {0, 0, 0};
            items->param(item, axes[c], time, v);
            for (int r = 0; r < 3; ++r) {
                g.objectToWorld[r][c] = v[r];
                m[3 * r + c] = v[r];
            }
        }
        double inv[9];
        invert3x3(m, inv);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g.worldToObject[r][c] = inv[3 * r + c];
    }
}

} // namespace varnix
