#include "refhost/services/scene_objects_service.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "refhost/services/mesh_access.h"
#include "refhost/services/service_host.h"

namespace refhost {

namespace {

// The first object item showing each distinct mesh, in load order.
std::vector<const Item*> objectFiles() {
    std::vector<const Item*> out;
    ServiceHost* host = ServiceHost::current();
    if (!host) return out;
    for (const auto& it : host->scene().items(ItemType::Object)) {
        if (!it->object.mesh) continue;
        bool seen = std::any_of(out.begin(), out.end(),
                                [&](const Item* o) { return o->object.mesh == it->object.mesh; });
        if (!seen) out.push_back(it.get());
    }
    return out;
}

const Item* objectFile(int index) {
    std::vector<const Item*> files = objectFiles();
    return index >= 0 && static_cast<std::size_t>(index) < files.size() ? files[index] : nullptr;
}

const ObjectMesh* meshOf(int index) {
    const Item* it = objectFile(index);
    return it ? it->object.mesh.get() : nullptr;
}

const MeshLayer* layerOf(int object, int layer) {
    const ObjectMesh* m = meshOf(object);
    return m ? m->layer(layer) : nullptr;
}

// Every vertex map of the scene, each (type, name) once; `type` 0 means any type.
std::vector<const VertexMap*> sceneMaps(LWID type) {
    std::vector<const VertexMap*> out;
    for (const Item* it : objectFiles())
        for (const MeshLayer& l : it->object.mesh->layers)
            for (const VertexMap& v : l.vertexMaps) {
                if (type != 0 && v.type != type) continue;
                bool seen = std::any_of(out.begin(), out.end(), [&](const VertexMap* o) {
                    return o->type == v.type && o->name == v.name;
                });
                if (!seen) out.push_back(&v);
            }
    return out;
}

const VertexMap* sceneMap(LWID type, int index) {
    std::vector<const VertexMap*> maps = sceneMaps(type);
    return index >= 0 && static_cast<std::size_t>(index) < maps.size() ? maps[index] : nullptr;
}

int numObjects() {
    return static_cast<int>(objectFiles().size());
}

const char* filename(int object) {
    const Item* it = objectFile(object);
    return it ? it->object.filePath.c_str() : nullptr;
}

const char* userName(int object) {
    const Item* it = objectFile(object);
    return it ? it->name.c_str() : nullptr;
}

template <typename F> int sumLayers(int object, F count) {
    const ObjectMesh* m = meshOf(object);
    int n = 0;
    if (m)
        for (const MeshLayer& l : m->layers)
            n += static_cast<int>(count(l));
    return n;
}

int numPoints(int object) {
    return sumLayers(object, [](const MeshLayer& l) { return l.points.size(); });
}

int numPolys(int object) {
    return sumLayers(object, [](const MeshLayer& l) { return l.polygons.size(); });
}

int numSurfaces(int object) {
    const ObjectMesh* m = meshOf(object);
    return m ? static_cast<int>(m->surfaces.size()) : 0;
}

const char* surfaceName(int object, int surface) {
    const ObjectMesh* m = meshOf(object);
    if (!m || surface < 0 || static_cast<std::size_t>(surface) >= m->surfaces.size())
        return nullptr;
    return m->surfaces[surface].name.c_str();
}

int numVMaps(LWID type) {
    return type == 0 ? 0 : static_cast<int>(sceneMaps(type).size());
}

const char* vmapName(LWID type, int index) {
    const VertexMap* v = type == 0 ? nullptr : sceneMap(type, index);
    return v ? v->name.c_str() : nullptr;
}

int vmapDim(LWID type, int index) {
    const VertexMap* v = type == 0 ? nullptr : sceneMap(type, index);
    return v ? v->dimension : 0;
}

LWID vmapType(int index) {
    const VertexMap* v = sceneMap(0, index);
    return v ? v->type : 0;
}

int numLayers(int object) {
    const ObjectMesh* m = meshOf(object);
    return m ? static_cast<int>(m->layers.size()) : 0;
}

int layerExists(int object, int layer) {
    return layerOf(object, layer) ? 1 : 0;
}

void pivotPoint(int object, int layer, LWFVector pivot) {
    if (!pivot) return;
    const MeshLayer* l = layerOf(object, layer);
    pivot[0] = l ? l->pivot.x : 0.0f;
    pivot[1] = l ? l->pivot.y : 0.0f;
    pivot[2] = l ? l->pivot.z : 0.0f;
}

LWMeshInfoID layerMesh(int object, int layer) {
    const Item* it = objectFile(object);
    const MeshLayer* l = it ? it->object.mesh->layer(layer) : nullptr;
    if (!l) return nullptr;
    // Aliasing: the record keeps the whole file's mesh alive.
    return createMeshAccess(std::shared_ptr<const MeshLayer>(it->object.mesh, l),
                            Matrix34::identity());
}

const char* layerName(int object, int layer) {
    const MeshLayer* l = layerOf(object, layer);
    return l ? l->name.c_str() : nullptr;
}

int layerVis(int object, int layer) {
    return layerExists(object, layer);
}

const LWSceneObjects kTable = {numObjects,  filename,   userName,  userName,    numPoints,
                               numPolys,    numPoints,  numPolys,  numSurfaces, surfaceName,
                               numVMaps,    vmapName,   vmapDim,   vmapType,    numLayers,
                               layerExists, pivotPoint, layerMesh, layerName,   layerVis};

} // namespace

const LWSceneObjects* sceneObjectsTable() {
    return &kTable;
}

} // namespace refhost
