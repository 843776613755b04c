#include "refhost/services/mesh_access.h"

#include <cstddef>
#include <string>

#include "refhost/scene/host_handles.h"

namespace refhost {

namespace {

struct MeshAccess {
    LWMeshInfo info{};
    std::shared_ptr<const MeshLayer> layer;
    Matrix34 world;
    const VertexMap* selected = nullptr;
};

MeshAccess* self(LWMeshInfoID mesh) {
    return mesh ? static_cast<MeshAccess*>(mesh->priv) : nullptr;
}

const MeshPoint* point(MeshAccess* m, LWPntID id, std::size_t* index = nullptr) {
    std::size_t i;
    if (!m || !fromElementHandle(id, m->layer->points.size(), i)) return nullptr;
    if (index) *index = i;
    return &m->layer->points[i];
}

const MeshPolygon* polygon(MeshAccess* m, LWPolID id, std::size_t* index = nullptr) {
    std::size_t i;
    if (!m || !fromElementHandle(id, m->layer->polygons.size(), i)) return nullptr;
    if (index) *index = i;
    return &m->layer->polygons[i];
}

// The map behind `id` when it is one of this record's maps; null otherwise.
const VertexMap* ownMap(MeshAccess* m, LWVMapID id) {
    if (!m || !id) return nullptr;
    for (const VertexMap& v : m->layer->vertexMaps)
        if (reinterpret_cast<const void*>(&v) == reinterpret_cast<const void*>(id)) return &v;
    return nullptr;
}

// Copies a map value into `out` (the map's dimension of floats; missing components are 0).
int copyValue(const VertexMap& map, const std::vector<float>* value, float* out) {
    if (!value) return 0;
    if (out)
        for (int c = 0; c < map.dimension; ++c)
            out[c] = static_cast<std::size_t>(c) < value->size() ? (*value)[c] : 0.0f;
    return 1;
}

void destroy(LWMeshInfoID mesh) {
    delete self(mesh);
}

int numPoints(LWMeshInfoID mesh) {
    MeshAccess* m = self(mesh);
    return m ? static_cast<int>(m->layer->points.size()) : 0;
}

int numPolygons(LWMeshInfoID mesh) {
    MeshAccess* m = self(mesh);
    return m ? static_cast<int>(m->layer->polygons.size()) : 0;
}

int scanPoints(LWMeshInfoID mesh, LWPntScanFunc* func, void* data) {
    MeshAccess* m = self(mesh);
    if (!m || !func) return 0;
    for (std::size_t i = 0; i < m->layer->points.size(); ++i)
        if (int r = func(data, toElementHandle<LWPntID>(i))) return r;
    return 0;
}

int scanPolys(LWMeshInfoID mesh, LWPolScanFunc* func, void* data) {
    MeshAccess* m = self(mesh);
    if (!m || !func) return 0;
    for (std::size_t i = 0; i < m->layer->polygons.size(); ++i)
        if (int r = func(data, toElementHandle<LWPolID>(i))) return r;
    return 0;
}

void pntBasePos(LWMeshInfoID mesh, LWPntID id, LWFVector pos) {
    if (!pos) return;
    const MeshPoint* p = point(self(mesh), id);
    pos[0] = p ? p->x : 0.0f;
    pos[1] = p ? p->y : 0.0f;
    pos[2] = p ? p->z : 0.0f;
}

void pntOtherPos(LWMeshInfoID mesh, LWPntID id, LWFVector pos) {
    if (!pos) return;
    MeshAccess* m = self(mesh);
    const MeshPoint* p = point(m, id);
    if (!p) {
        pos[0] = pos[1] = pos[2] = 0.0f;
        return;
    }
    Vec3 w = applyPoint(m->world, {p->x, p->y, p->z});
    pos[0] = static_cast<float>(w.x);
    pos[1] = static_cast<float>(w.y);
    pos[2] = static_cast<float>(w.z);
}

LWVMapID pntVLookup(LWMeshInfoID mesh, LWID type, const char* name) {
    MeshAccess* m = self(mesh);
    if (!m || !name) return nullptr;
    const VertexMap* v = m->layer->findVertexMap(type, name);
    return v ? reinterpret_cast<LWVMapID>(const_cast<VertexMap*>(v)) : nullptr;
}

int pntVSelect(LWMeshInfoID mesh, LWVMapID vmap) {
    MeshAccess* m = self(mesh);
    if (!m) return 0;
    m->selected = ownMap(m, vmap);
    return m->selected ? m->selected->dimension : 0;
}

int pntVIDGet(LWMeshInfoID mesh, LWPntID id, float* vector, LWVMapID vmap) {
    MeshAccess* m = self(mesh);
    std::size_t i;
    const VertexMap* map = ownMap(m, vmap);
    if (!map || !point(m, id, &i)) return 0;
    return copyValue(*map, map->value(static_cast<std::uint32_t>(i)), vector);
}

int pntVPIDGet(LWMeshInfoID mesh, LWPntID id, LWPolID pol, float* vector, LWVMapID vmap) {
    MeshAccess* m = self(mesh);
    std::size_t i, f;
    const VertexMap* map = ownMap(m, vmap);
    if (!map || !point(m, id, &i) || !polygon(m, pol, &f)) return 0;
    return copyValue(*map, map->value(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(f)),
                     vector);
}

int pntVGet(LWMeshInfoID mesh, LWPntID id, float* vector) {
    MeshAccess* m = self(mesh);
    if (!m || !m->selected) return 0;
    return pntVIDGet(mesh, id, vector,
                     reinterpret_cast<LWVMapID>(const_cast<VertexMap*>(m->selected)));
}

int pntVPGet(LWMeshInfoID mesh, LWPntID id, LWPolID pol, float* vector) {
    MeshAccess* m = self(mesh);
    if (!m || !m->selected) return 0;
    return pntVPIDGet(mesh, id, pol, vector,
                      reinterpret_cast<LWVMapID>(const_cast<VertexMap*>(m->selected)));
}

LWID polType(LWMeshInfoID mesh, LWPolID id) {
    const MeshPolygon* p = polygon(self(mesh), id);
    return p ? p->type : 0;
}

int polSize(LWMeshInfoID mesh, LWPolID id) {
    const MeshPolygon* p = polygon(self(mesh), id);
    return p ? static_cast<int>(p->vertices.size()) : 0;
}

LWPntID polVertex(LWMeshInfoID mesh, LWPolID id, int corner) {
    MeshAccess* m = self(mesh);
    const MeshPolygon* p = polygon(m, id);
    if (!p || corner < 0 || static_cast<std::size_t>(corner) >= p->vertices.size()) return nullptr;
    std::uint32_t v = p->vertices[static_cast<std::size_t>(corner)];
    return v < m->layer->points.size() ? toElementHandle<LWPntID>(v) : nullptr;
}

const char* polTag(LWMeshInfoID mesh, LWPolID id, LWID tagType) {
    const MeshPolygon* p = polygon(self(mesh), id);
    if (!p) return nullptr;
    const std::string* tag = nullptr;
    if (tagType == LWPTAG_SURF) tag = &p->surface;
    if (tagType == LWPTAG_PART) tag = &p->part;
    return tag && !tag->empty() ? tag->c_str() : nullptr;
}

// The model keeps no selection, hiding or per-polygon sidedness.
unsigned int polFlags(LWMeshInfoID, LWPolID) {
    return 0;
}

} // namespace

LWMeshInfo* createMeshAccess(std::shared_ptr<const MeshLayer> layer, const Matrix34& world) {
    if (!layer) return nullptr;
    auto* m = new MeshAccess;
    m->layer = std::move(layer);
    m->world = world;
    LWMeshInfo& t = m->info;
    t.priv = m;
    t.destroy = destroy;
    t.numPoints = numPoints;
    t.numPolygons = numPolygons;
    t.scanPoints = scanPoints;
    t.scanPolys = scanPolys;
    t.pntBasePos = pntBasePos;
    t.pntOtherPos = pntOtherPos;
    t.pntVLookup = pntVLookup;
    t.pntVSelect = pntVSelect;
    t.pntVGet = pntVGet;
    t.polType = polType;
    t.polSize = polSize;
    t.polVertex = polVertex;
    t.polTag = polTag;
    t.pntVPGet = pntVPGet;
    t.polFlags = polFlags;
    t.pntVIDGet = pntVIDGet;
    t.pntVPIDGet = pntVPIDGet;
    return &m->info;
}

} // namespace refhost
