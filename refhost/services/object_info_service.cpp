#include "refhost/services/object_info_service.h"

#include <algorithm>

#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/scene/host_handles.h"
#include "refhost/services/mesh_access.h"
#include "refhost/services/service_host.h"
#include "refhost/services/texture_functions.h"

namespace refhost {

namespace {

const Item* findObject(LWItemID id) {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const Item* it = host->scene().item(fromItemHandle(id));
    return it && it->type == ItemType::Object ? it : nullptr;
}

const char* filename(LWItemID object) {
    const Item* it = findObject(object);
    return it ? it->object.filePath.c_str() : nullptr;
}

int numPoints(LWItemID object) {
    const Item* it = findObject(object);
    auto mesh = it ? cageMesh(*it) : nullptr;
    return mesh ? static_cast<int>(mesh->points.size()) : 0;
}

int numPolygons(LWItemID object) {
    const Item* it = findObject(object);
    auto mesh = it ? cageMesh(*it) : nullptr;
    return mesh ? static_cast<int>(mesh->polygons.size()) : 0;
}

unsigned int shadowOpts(LWItemID object) {
    const Item* it = findObject(object);
    if (!it) return 0;
    return (it->object.selfShadow ? LWOSHAD_SELF : 0u) |
           (it->object.castShadow ? LWOSHAD_CAST : 0u) |
           (it->object.receiveShadow ? LWOSHAD_RECEIVE : 0u);
}

double dissolve(LWItemID object, LWTime time) {
    const Item* it = findObject(object);
    return it ? it->object.dissolve.evaluate(time) : 0.0;
}

LWMeshInfoID meshInfo(LWItemID object, int frozen) {
    ServiceHost* host = ServiceHost::current();
    const Item* it = findObject(object);
    if (!host || !it) return nullptr;
    auto layer = frozen ? frozenMesh(*it) : cageMesh(*it);
    if (!layer) return nullptr;
    std::optional<Matrix34> world = worldMatrix(host->scene(), it->id, host->time());
    return createMeshAccess(std::move(layer), world ? *world : Matrix34::identity());
}

unsigned int flags(LWItemID object) {
    const Item* it = findObject(object);
    if (!it) return 0;
    return (it->object.unseenByCamera ? LWOBJF_UNSEEN_BY_CAMERA : 0u) |
           (it->object.unseenByRays ? LWOBJF_UNSEEN_BY_RAYS : 0u) |
           (it->object.matte ? LWOBJF_MATTE : 0u);
}

double zeroAtTime(LWItemID, LWTime) {
    return 0.0;
}

LWTextureID noTexture(LWItemID) {
    return nullptr;
}

LWTextureID clipMap(LWItemID object) {
    const Item* it = findObject(object);
    return it ? clipMapHandle(*it) : nullptr;
}

void patchLevel(LWItemID object, int* display, int* render) {
    const Item* it = findObject(object);
    if (display) *display = it ? it->object.subdivisionDisplayLevel : 0;
    if (render) *render = it ? it->object.subdivisionRenderLevel : 0;
}

void metaball(LWItemID, double* resolution, double* tolerance) {
    if (resolution) *resolution = 0.0;
    if (tolerance) *tolerance = 0.0;
}

LWItemID noItem(LWItemID) {
    return LWITEM_NULL;
}

unsigned int edgeOpts(LWItemID) {
    return 0;
}

void zeroVector(LWItemID, LWTime, LWDVector v) {
    if (v) v[0] = v[1] = v[2] = 0.0;
}

int subdivOrder(LWItemID) {
    return 0;
}

double polygonSize(LWItemID object, LWTime) {
    return findObject(object) ? 1.0 : 0.0;
}

int excluded(LWItemID object, LWItemID light) {
    const Item* it = findObject(object);
    if (!it) return 0;
    if (light == LWITEM_RADIOSITY) return it->object.excludeRadiosity ? 1 : 0;
    if (light == LWITEM_CAUSTICS) return it->object.excludeCaustics ? 1 : 0;
    const auto& list = it->object.excludedLights;
    return std::find(list.begin(), list.end(), fromItemHandle(light)) != list.end() ? 1 : 0;
}

void matteColor(LWItemID object, LWTime, LWDVector color) {
    if (!color) return;
    const Item* it = findObject(object);
    Vec3 c = it ? it->object.matteColor : Vec3{};
    color[0] = c.x;
    color[1] = c.y;
    color[2] = c.z;
}

double thickness(LWItemID, LWTime, int) {
    return 0.0;
}

const LWObjectInfo5 kTable = {
    {filename,   numPoints, numPolygons, shadowOpts,  dissolve,    meshInfo, flags,
     zeroAtTime, noTexture, clipMap,     patchLevel,  metaball,    noItem,   noItem,
     zeroAtTime, edgeOpts,  zeroVector,  subdivOrder, polygonSize, excluded},
    matteColor,
    thickness,
    zeroAtTime,
};

} // namespace

const LWObjectInfo5* objectInfoTable() {
    return &kTable;
}

} // namespace refhost
