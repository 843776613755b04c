/*
 * Resolves a surface's reflection or refraction clip number to a loaded image and remembers the
 * answer per host, surface and kind. surfaceImage consults the shared map under its mutex and
 * calls lookUp on a miss, which goes through the object's clips to the image store. The keys hold
 * bare addresses, so forgetSurfaceImages must drop a host's entries before its address can be
 * reused.
 */
#include "refhost/services/surface_images.h"

#include <map>
#include <mutex>
#include <tuple>

#include "refhost/scene/scene.h"
#include "refhost/services/service_host.h"
#include "refhost/textures/image_store.h"

namespace refhost {
namespace {

using ImageKey = std::tuple<const ServiceHost*, const Surface*, SurfaceImage>;

struct Found {
    std::mutex mutex;
    // A stored null is an answer too: it records a failed lookup, so the search is not repeated.
    std::map<ImageKey, const TextureImage*> images;
};

Found& found() {
    static Found f;
    return f;
}

// The first object item whose mesh holds `surface`.
const Item* objectShowing(const Scene& scene, const Surface& surface) {
    for (const auto& item : scene.items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh) continue;
        for (const Surface& s : mesh->surfaces)
            if (&s == &surface) return item.get();
    }
    return nullptr;
}

const TextureImage* lookUp(const ServiceHost& host, const Surface& surface, SurfaceImage which) {
    const std::uint32_t clip =
        which == SurfaceImage::Reflection ? surface.reflectionClip : surface.refractionClip;
    if (clip == 0) return nullptr;
    const Item* object = objectShowing(host.scene(), surface);
    if (!object) return nullptr;
    // A clip has to match by index and also name a still image; otherwise the loop runs out and
    // the answer is null.
    for (const ImageClip& c : object->object.mesh->clips)
        if (c.index == clip && !c.stillImage.empty())
            return ImageStore::global().image(c.stillImage,
                                              imageSearchFolders(host.content(), object));
    return nullptr;
}

} // namespace

const TextureImage* surfaceImage(const ServiceHost& host, const Surface& surface,
                                 SurfaceImage which) {
    const std::uint32_t clip =
        which == SurfaceImage::Reflection ? surface.reflectionClip : surface.refractionClip;
    if (clip == 0) return nullptr; // the common case, without the lock
    Found& f = found();
    const ImageKey key{&host, &surface, which};
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        const auto it = f.images.find(key);
        if (it != f.images.end()) return it->second;
    }
    // The lookup runs without the lock, so other threads can read the map meanwhile. Two threads
    // may both look up the same key; emplace then keeps the first result and both return it.
    const TextureImage* image = lookUp(host, surface, which);
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.images.emplace(key, image).first->second;
}

LWImageID imageHandle(const TextureImage* image) {
    return reinterpret_cast<LWImageID>(const_cast<TextureImage*>(image));
}

void forgetSurfaceImages(const ServiceHost& host) {
    Found& f = found();
    std::lock_guard<std::mutex> lock(f.mutex);
    // The step is made in the body because an erased iterator cannot be advanced; erase returns
    // the one after it.
    for (auto it = f.images.begin(); it != f.images.end();)
        it = std::get<0>(it->first) == &host ? f.images.erase(it) : std::next(it);
}

} // namespace refhost
