#include "refhost/services/item_info_service.h"

#include <string>
#include <vector>

#include "refhost/scene/scene_transform.h"
#include "refhost/scene/host_handles.h"
#include "refhost/services/service_host.h"

namespace refhost {

namespace {

Scene* currentScene() {
    ServiceHost* host = ServiceHost::current();
    return host ? &host->scene() : nullptr;
}

const Item* findItem(LWItemID id) {
    Scene* scene = currentScene();
    return scene ? scene->item(fromItemHandle(id)) : nullptr;
}

bool toItemType(LWItemType type, ItemType& out) {
    switch (type) {
    case LWI_OBJECT:
        out = ItemType::Object;
        return true;
    case LWI_LIGHT:
        out = ItemType::Light;
        return true;
    case LWI_CAMERA:
        out = ItemType::Camera;
        return true;
    default:
        return false;
    }
}

LWItemID first(LWItemType type, LWItemID) {
    Scene* scene = currentScene();
    ItemType t;
    if (!scene || !toItemType(type, t)) return LWITEM_NULL;
    return toItemHandle(scene->first(t));
}

LWItemID next(LWItemID item) {
    Scene* scene = currentScene();
    return scene ? toItemHandle(scene->next(fromItemHandle(item))) : LWITEM_NULL;
}

LWItemID firstChild(LWItemID parent) {
    Scene* scene = currentScene();
    return scene ? toItemHandle(scene->firstChild(fromItemHandle(parent))) : LWITEM_NULL;
}

LWItemID nextChild(LWItemID parent, LWItemID prev) {
    Scene* scene = currentScene();
    return scene ? toItemHandle(scene->nextChild(fromItemHandle(parent), fromItemHandle(prev)))
                 : LWITEM_NULL;
}

LWItemID parent(LWItemID item) {
    const Item* it = findItem(item);
    return it ? toItemHandle(it->parent) : LWITEM_NULL;
}

LWItemID noItem(LWItemID) {
    return LWITEM_NULL;
}

LWItemType type(LWItemID item) {
    const Item* it = findItem(item);
    return it ? static_cast<LWItemType>(it->type) : -1;
}

const char* name(LWItemID item) {
    const Item* it = findItem(item);
    return it ? it->name.c_str() : nullptr;
}

void param(LWItemID item, LWItemParam which, LWTime time, LWDVector vector) {
    if (!vector) return;
    vector[0] = vector[1] = vector[2] = 0.0;
    Scene* scene = currentScene();
    if (!scene) return;
    ItemParam p;
    switch (which) {
    case LWIP_POSITION:
        p = ItemParam::Position;
        break;
    case LWIP_W_POSITION:
        p = ItemParam::WorldPosition;
        break;
    case LWIP_RIGHT:
        p = ItemParam::Right;
        break;
    case LWIP_UP:
        p = ItemParam::Up;
        break;
    case LWIP_FORWARD:
        p = ItemParam::Forward;
        break;
    case LWIP_PIVOT:
        p = ItemParam::Pivot;
        break;
    case LWIP_ROTATION:
        p = ItemParam::Rotation;
        break;
    case LWIP_SCALE:
        p = ItemParam::Scale;
        break;
    default:
        return;
    }
    const ServiceHost* host = ServiceHost::current();
    std::optional<Vec3> v =
        itemParam(*scene, host ? host->frozenMotion() : nullptr, fromItemHandle(item), p, time);
    if (!v) return;
    vector[0] = v->x;
    vector[1] = v->y;
    vector[2] = v->z;
}

unsigned int limits(LWItemID, LWItemParam, LWDVector min, LWDVector max) {
    for (int i = 0; i < 3; ++i) {
        if (min) min[i] = 0.0;
        if (max) max[i] = 0.0;
    }
    return 0;
}

const char* getTag(LWItemID, int) {
    return nullptr;
}

void setTag(LWItemID, int, const char*) {}

LWChanGroupID chanGroup(LWItemID) {
    return nullptr;
}

// The plug-in entries of `item` (the scene's own on the null item), or null for an unknown item.
const std::vector<PluginEntry>* entries(LWItemID item) {
    Scene* scene = currentScene();
    if (!scene) return nullptr;
    if (item == LWITEM_NULL) return &scene->plugins;
    const Item* it = scene->item(fromItemHandle(item));
    return it ? &it->plugins : nullptr;
}

// The `index`-th (1-based) entry of `serverClass`, or null.
const PluginEntry* entry(LWItemID item, const char* serverClass, int index) {
    const std::vector<PluginEntry>* list = entries(item);
    if (!list || !serverClass || index < 1) return nullptr;
    int n = 0;
    for (const PluginEntry& e : *list)
        if (e.className == serverClass && ++n == index) return &e;
    return nullptr;
}

const char* server(LWItemID item, const char* serverClass, int index) {
    const PluginEntry* e = entry(item, serverClass, index);
    return e ? e->serverName.c_str() : nullptr;
}

unsigned int serverFlags(LWItemID item, const char* serverClass, int index) {
    const PluginEntry* e = entry(item, serverClass, index);
    return e && !e->enabled ? LWSRVF_DISABLED : 0u;
}

void controller(LWItemID, LWItemParam, int type[3]) {
    if (type) type[0] = type[1] = type[2] = LWMOTCTL_KEYFRAMES;
}

unsigned int flags(LWItemID item) {
    const Item* it = findItem(item);
    return it && it->active ? LWITEMF_ACTIVE : 0u;
}

LWTime lookup(LWItemID, int, LWTime time) {
    return time;
}

LWItemID findByName(const char* itemName, LWItemType itemType) {
    Scene* scene = currentScene();
    ItemType t;
    if (!scene || !itemName || !toItemType(itemType, t)) return LWITEM_NULL;
    for (const auto& it : scene->items(t))
        if (it->name == itemName) return toItemHandle(it->id);
    return LWITEM_NULL;
}

const LWItemInfo kTable = {first,  next,        firstChild, nextChild, parent, noItem,    noItem,
                           type,   name,        param,      limits,    getTag, setTag,    chanGroup,
                           server, serverFlags, controller, flags,     lookup, findByName};

} // namespace

const LWItemInfo* itemInfoTable() {
    return &kTable;
}

} // namespace refhost
