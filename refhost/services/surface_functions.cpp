/*
 * Answers a module's questions about surfaces by walking the current host's scene afresh, so there
 * is no surface index to keep in step. A handle is a Surface address; before a surface is read
 * through it, it passes through checked, or through resolved while the surfaces are frozen for a
 * render pass. Results that must outlive a call sit in lists, shared under its mutex, or in
 * thread-local buffers.
 */
#include "refhost/services/surface_functions.h"

#include "refhost/services/envelope_functions.h"
#include "refhost/services/frozen_surfaces.h"
#include "refhost/services/service_host.h"
#include "refhost/services/surface_images.h"
#include "refhost/services/texture_functions.h"

#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace refhost {

namespace {

// An item name without " (n)" and then without ":Layer<n>".
std::string objectName(std::string name) {
    // The clone number goes first because it follows the layer suffix: "Car:Layer2 (3)" becomes
    // "Car:Layer2" here and "Car" below. The test open > 0 keeps name[open - 1] inside the string.
    if (!name.empty() && name.back() == ')') {
        const std::size_t open = name.rfind('(');
        if (open != std::string::npos && open > 0 && name[open - 1] == ' ') name.erase(open - 1);
    }
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    // At least one digit is required, so "Car:Layer" stays whole. For "Car:Layer12" digits stops
    // at 9 and the name is cut at 3.
    if (digits < name.size() && digits >= 6 && name.compare(digits - 6, 6, ":Layer") == 0)
        name.erase(digits - 6);
    return name;
}

struct SurfaceEntry {
    const Surface* surface;
    std::string object; // the object name of the first item showing its mesh
};

// The scene's surfaces in item load order (each mesh once), and their object names.
std::vector<SurfaceEntry> sceneSurfaces(const Scene& scene) {
    std::vector<SurfaceEntry> out;
    std::set<const ObjectMesh*> seen;
    for (const auto& item : scene.items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh || !seen.insert(mesh).second) continue;
        for (const Surface& s : mesh->surfaces)
            out.push_back({&s, objectName(item->name)});
    }
    return out;
}

// True when some object item with the object name `object` shows `surface`'s mesh.
bool belongsTo(const Scene& scene, const Surface* surface, const std::string& object) {
    // Looks through the items again because SurfaceEntry::object holds just the first item's name:
    // a mesh shown by both "Car" and "Van" must be found under either.
    for (const auto& item : scene.items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh || objectName(item->name) != object) continue;
        for (const Surface& s : mesh->surfaces)
            if (&s == surface) return true;
    }
    return false;
}

LWSurfaceID handleOf(const Surface* s) {
    return reinterpret_cast<LWSurfaceID>(const_cast<Surface*>(s));
}
const Surface* surfaceOf(LWSurfaceID id) {
    return reinterpret_cast<const Surface*>(id);
}

// Lists handed out by byName and byObject, kept until the current host changes.
struct Lists {
    std::mutex mutex;
    const ServiceHost* host = nullptr;
    std::map<std::string, std::vector<LWSurfaceID>> byKey;

    LWSurfaceID* keep(const ServiceHost* current, const std::string& key,
                      std::vector<LWSurfaceID> list) {
        std::lock_guard<std::mutex> lock(mutex);
        // Handles in the old lists name surfaces of another host's scene, so the lists go before
        // an empty result can return.
        if (host != current) byKey.clear(), host = current;
        if (list.empty()) return nullptr;
        list.push_back(nullptr);
        auto& slot = byKey[key];
        slot = std::move(list);
        return slot.data();
    }
};
Lists lists;

// Every surface handle must name a surface of the current scene: a stale or foreign handle is
// answered like an unknown surface.
const Surface* checked(LWSurfaceID id) {
    ServiceHost* host = ServiceHost::current();
    // The handle is just compared with the addresses of live surfaces and not read through, so a
    // stale one ends as null.
    if (!host || !id) return nullptr;
    // Called for every channel of every shaded sample: a scan without allocation.
    for (const auto& item : host->scene().items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh) continue;
        for (const Surface& s : mesh->surfaces)
            if (&s == surfaceOf(id)) return &s;
    }
    return nullptr;
}

LWSurfaceID first() {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const auto all = sceneSurfaces(host->scene());
    return all.empty() ? nullptr : handleOf(all.front().surface);
}

// Finds the handle's place in a freshly built list. The bound i + 1 < all.size() copes with an
// empty list and gives null for the last surface: of three, i reaches 1 at most.
LWSurfaceID next(LWSurfaceID surface) {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const auto all = sceneSurfaces(host->scene());
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (handleOf(all[i].surface) == surface) return handleOf(all[i + 1].surface);
    return nullptr;
}

LWSurfaceID* byName(const char* name, const char* objName) {
    ServiceHost* host = ServiceHost::current();
    if (!host || !name) return nullptr;
    std::vector<LWSurfaceID> found;
    for (const SurfaceEntry& e : sceneSurfaces(host->scene())) {
        if (e.surface->name != name) continue;
        if (objName && !belongsTo(host->scene(), e.surface, objName)) continue;
        found.push_back(handleOf(e.surface));
    }
    // The prefix keeps these lists apart from byObject's, the zero byte cannot occur inside a C
    // string and so divides the two names, and "\x01" tells a null objName from an empty one.
    std::string key = std::string("n:") + name + '\0' + (objName ? objName : "\x01");
    return lists.keep(host, key, std::move(found));
}

// objName is compared with stripped names, so "Car" matches an item "Car:Layer2 (3)", while that
// item's full name does not.
LWSurfaceID* byObject(const char* objName) {
    ServiceHost* host = ServiceHost::current();
    if (!host || !objName) return nullptr;
    std::vector<LWSurfaceID> found;
    for (const SurfaceEntry& e : sceneSurfaces(host->scene()))
        if (belongsTo(host->scene(), e.surface, objName)) found.push_back(handleOf(e.surface));
    return lists.keep(host, std::string("o:") + objName, std::move(found));
}

const char* name(LWSurfaceID surface) {
    const Surface* s = checked(surface);
    return s ? s->name.c_str() : nullptr;
}

const char* sceneObject(LWSurfaceID surface) {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    // The entry's string dies with the temporary list, so the text is copied to a buffer that the
    // next call on this thread overwrites.
    thread_local std::string objectNameBuffer;
    for (const SurfaceEntry& e : sceneSurfaces(host->scene())) {
        if (handleOf(e.surface) != surface) continue;
        objectNameBuffer = e.object;
        return objectNameBuffer.c_str();
    }
    return nullptr;
}

// The surface's channels as looked up once for the render pass, or null outside a render.
const ResolvedSurface* resolved(LWSurfaceID id) {
    const ServiceHost* host = ServiceHost::current();
    const FrozenSurfaces* frozen = host ? host->frozenSurfaces() : nullptr;
    return frozen && id ? frozen->of(surfaceOf(id)) : nullptr;
}

int getInt(LWSurfaceID surface, const char* channel) {
    if (!channel) return 0;
    if (const ResolvedSurface* r = resolved(surface)) return r->option(channel, 0);
    const Surface* s = checked(surface);
    return s ? s->option(channel, 0) : 0;
}

const SurfaceChannel* channelOf(LWSurfaceID surface, const char* channel) {
    if (!channel) return nullptr;
    if (const ResolvedSurface* r = resolved(surface)) return r->channel(channel);
    const Surface* s = checked(surface);
    return s ? s->channel(channel) : nullptr;
}

double* getFlt(LWSurfaceID surface, const char* channel) {
    const SurfaceChannel* c = channelOf(surface, channel);
    if (!c) return nullptr;
    thread_local std::array<double, 3> values;
    // The host needs no null test: channelOf finds a channel only when there is one, by way of
    // resolved or checked.
    const double time = ServiceHost::current()->time();
    // Clears what the last call on this thread left, so a one-component channel of 0.5 reads {0.5,
    // 0, 0}; components beyond the third are dropped.
    values = {0.0, 0.0, 0.0};
    for (int i = 0; i < c->components && i < 3; ++i)
        values[static_cast<std::size_t>(i)] = c->at(i, time);
    return values.data();
}

// The envelope of the channel's first component (scalar channels have one), or null.
LWEnvelopeID getEnv(LWSurfaceID surface, const char* channel) {
    const SurfaceChannel* c = channelOf(surface, channel);
    return c && c->envelopes[0] ? envelopeHandle(*c->envelopes[0]) : nullptr;
}

LWTextureID getTex(LWSurfaceID surface, const char* channel) {
    if (!channel) return nullptr;
    if (const ResolvedSurface* r = resolved(surface)) return r->texture(channel);
    const Surface* s = checked(surface);
    // Asked first so that textureHandle, which locks and may build the texture, runs only for a
    // channel that has one.
    if (!s || !s->hasTexture(channel)) return nullptr;
    return textureHandle(*s, channel);
}

LWImageID getImg(LWSurfaceID surface, const char* channel) {
    const Surface* s = checked(surface);
    const ServiceHost* host = ServiceHost::current();
    if (!s || !channel || !host) return nullptr;
    const std::string_view name(channel);
    if (name == "ReflectionImage")
        return imageHandle(surfaceImage(*host, *s, SurfaceImage::Reflection));
    if (name == "RefractionImage")
        return imageHandle(surfaceImage(*host, *s, SurfaceImage::Refraction));
    return nullptr;
}

const char* getColorVMap(LWSurfaceID surface) {
    const Surface* s = checked(surface);
    return s && !s->vertexColorMap.empty() ? s->vertexColorMap.c_str() : nullptr;
}

// Filled by position: the order must follow the fields of LWSurfaceFuncs. Several entries share a
// signature, so a swap would still compile.
LWSurfaceFuncs table{first,  next,   byName, byObject, name,   sceneObject,
                     getInt, getFlt, getEnv, getTex,   getImg, getColorVMap};

} // namespace

LWSurfaceFuncs* surfaceFunctionsTable() {
    return &table;
}

} // namespace refhost
