#include "refhost/services/image_list_service.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "refhost/services/service_host.h"
#include "refhost/services/surface_images.h"
#include "refhost/textures/image_store.h"

namespace refhost {

namespace {

// Images loaded through the list, per host. A host registered again at the same address starts
// with an empty list.
struct LoadedImages {
    std::mutex mutex;
    std::map<const ServiceHost*, std::vector<const TextureImage*>> byHost;
};
LoadedImages& loadedImages() {
    static LoadedImages l;
    return l;
}

const TextureImage* imageOf(LWImageID id) {
    return reinterpret_cast<const TextureImage*>(id);
}

// A handle the store handed out, or null.
const TextureImage* checked(LWImageID id) {
    return ImageStore::global().owns(id) ? imageOf(id) : nullptr;
}

std::vector<const TextureImage*> sceneImages(ServiceHost& host) {
    std::vector<const TextureImage*> out;
    auto add = [&](const TextureImage* image) {
        if (image && std::find(out.begin(), out.end(), image) == out.end()) out.push_back(image);
    };
    ImageStore& store = ImageStore::global();
    std::set<const ObjectMesh*> seen;
    for (const auto& item : host.scene().items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (mesh && seen.insert(mesh).second) {
            const auto folders = imageSearchFolders(host.content(), item.get());
            for (const ImageClip& clip : mesh->clips)
                if (!clip.stillImage.empty()) add(store.image(clip.stillImage, folders));
            // Reflection and refraction images are clips too, so the loop above has them.
        }
        const auto& clipMap = item->object.clipMap;
        if (clipMap && !clipMap->imagePath.empty())
            add(store.image(clipMap->imagePath, imageSearchFolders(host.content(), item.get())));
    }
    LoadedImages& l = loadedImages();
    std::lock_guard<std::mutex> lock(l.mutex);
    for (const TextureImage* image : l.byHost[&host])
        add(image);
    return out;
}

LWImageID first() {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const auto all = sceneImages(*host);
    return all.empty() ? nullptr : imageHandle(all.front());
}

LWImageID next(LWImageID image) {
    ServiceHost* host = ServiceHost::current();
    if (!host || !image) return nullptr;
    const auto all = sceneImages(*host);
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == imageOf(image)) return imageHandle(all[i + 1]);
    return nullptr;
}

LWImageID load(const char* filename) {
    ServiceHost* host = ServiceHost::current();
    if (!host || !filename || !*filename) return nullptr;
    const TextureImage* image =
        ImageStore::global().image(filename, imageSearchFolders(host->content(), nullptr));
    if (!image) return nullptr;
    LoadedImages& l = loadedImages();
    std::lock_guard<std::mutex> lock(l.mutex);
    auto& list = l.byHost[host];
    if (std::find(list.begin(), list.end(), image) == list.end()) list.push_back(image);
    return imageHandle(image);
}

const char* name(LWImageID image) {
    const TextureImage* i = checked(image);
    return i ? i->name().c_str() : nullptr;
}

const char* filename(LWImageID image, LWFrame) {
    const TextureImage* i = checked(image);
    return i ? i->path().c_str() : nullptr;
}

int isColor(LWImageID image) {
    const TextureImage* i = checked(image);
    return i && i->isColor() ? 1 : 0;
}

void size(LWImageID image, int* width, int* height) {
    const TextureImage* i = checked(image);
    if (width) *width = i ? i->width() : 0;
    if (height) *height = i ? i->height() : 0;
}

unsigned char luma(LWImageID image, int x, int y) {
    if (!image) return 0;
    const auto p = imageOf(image)->pixel8(x, y);
    const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    return static_cast<unsigned char>(std::clamp(l + 0.5, 0.0, 255.0));
}

void rgb(LWImageID image, int x, int y, unsigned char out[3]) {
    if (!out) return;
    const auto p = image ? imageOf(image)->pixel8(x, y) : std::array<std::uint8_t, 4>{};
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

unsigned char alpha(LWImageID image, int x, int y) {
    return image ? imageOf(image)->pixel8(x, y)[3] : 0;
}

void hdrRgb(LWImageID image, int x, int y, float out[3]) {
    if (!out) return;
    const auto p = image ? imageOf(image)->pixel(x, y) : std::array<float, 4>{};
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

LWImageList table{first, next, load, name, filename, isColor, size, luma, rgb, alpha, hdrRgb};

} // namespace

void registerImageListService(ServiceHost& host) {
    {
        LoadedImages& l = loadedImages();
        std::lock_guard<std::mutex> lock(l.mutex);
        l.byHost[&host].clear();
    }
    host.setService(LWIMAGELIST_GLOBAL, &table);
}

LWImageList* imageListTable() {
    return &table;
}

} // namespace refhost
