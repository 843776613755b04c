/*
 * Hands out textures as handles to permanent records and evaluates them for the caller.
 * textureHandle and clipMapHandle compute a content key and pass it with a build function to
 * handle, which builds only when the registry has no record for that owner, channel and key. The
 * table's functions then cast the handle back to its record and need no lock.
 */
#include "refhost/services/texture_functions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "refhost/services/service_host.h"
#include "refhost/textures/texture_builder.h"

namespace refhost {

namespace {

// One handed-out texture. Records are never freed, so a handle outlives every rebuild; a
// rebuilt texture gets a record of its own.
struct TextureRecord {
    std::string channel;
    std::shared_ptr<const ChannelTexture> texture; // null: nothing to evaluate
};

struct Registry {
    std::mutex mutex;
    // (owner: surface or item, channel, content key) -> record
    std::map<std::tuple<const void*, std::string, std::uint64_t>, std::unique_ptr<TextureRecord>>
        records;
};
Registry& registry() {
    static Registry r;
    return r;
}

const TextureRecord* recordOf(LWTextureID id) {
    return reinterpret_cast<const TextureRecord*>(id);
}

// Without a texture the answer is 0.0 and *value is left as it was.
double evaluate(LWTextureID texture, LWMicropol* mp, double* value) {
    if (!texture || !mp) return 0.0;
    const TextureRecord* r = recordOf(texture);
    return r->texture ? r->texture->evaluate(*mp, value) : 0.0;
}

void gradient(LWTextureID texture, LWMicropol* mp, LWDVector grad) {
    if (!grad) return;
    // Zeroed before the other checks, so each later exit leaves a defined gradient.
    grad[0] = grad[1] = grad[2] = 0.0;
    if (!texture || !mp) return;
    const TextureRecord* r = recordOf(texture);
    if (r->texture) r->texture->gradient(*mp, grad);
}

const char* name(LWTextureID texture) {
    return texture ? recordOf(texture)->channel.c_str() : nullptr;
}

LWTextureFuncs table{evaluate, gradient, name};

// The scene the current host serves; none without a host.
SceneContent currentContent() {
    const ServiceHost* host = ServiceHost::current();
    return host ? host->content() : SceneContent{};
}

// The build runs while the registry is locked, so simultaneous requests for one key build it once.
// It must not request another handle itself, because the mutex is not recursive. If it throws, the
// slot stays null and the next request tries again.
template <typename Build>
LWTextureID handle(const void* owner, const std::string& channel, std::uint64_t key,
                   Build&& build) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.records[{owner, channel, key}];
    if (!slot) slot = std::make_unique<TextureRecord>(TextureRecord{channel, build()});
    return reinterpret_cast<LWTextureID>(slot.get());
}

} // namespace

LWTextureID textureHandle(const Surface& surface, const std::string& channel) {
    const SceneContent content = currentContent();
    return handle(&surface, channel, surfaceTextureKey(content, surface, channel),
                  [&] { return buildSurfaceTexture(content, surface, channel); });
}

// The owner is the item's address, which keeps its "ClipMap" records apart from those of surfaces.
LWTextureID clipMapHandle(const Item& object) {
    if (object.type != ItemType::Object || !object.object.clipMap) return nullptr;
    const SceneContent content = currentContent();
    return handle(&object, "ClipMap", clipMapTextureKey(content, object),
                  [&] { return buildClipMapTexture(content, object); });
}

LWTextureFuncs* textureFunctionsTable() {
    return &table;
}

} // namespace refhost
