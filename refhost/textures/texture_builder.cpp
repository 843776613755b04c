#include "refhost/textures/texture_builder.h"

#include <cstring>
#include <set>
#include <utility>

#include "refhost/formats/format_error.h"
#include "refhost/messages/message_sink.h"
#include "refhost/scene/item.h"
#include "refhost/scene/scene.h"
#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/textures/image_store.h"
#include "refhost/textures/texture_block_decoder.h"

namespace refhost {

namespace {

constexpr const char* kClipMapChannel = "ClipMap";

// FNV-1a over bytes.
class Hash {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001B3ull;
        }
    }
    void text(const std::string& s) {
        bytes(s.data(), s.size());
        bytes("\0", 1);
    }
    template <typename T> void value(const T& v) { bytes(&v, sizeof v); }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

bool isColorChannel(const std::string& channel) {
    return channel == surface_channel::kBaseColor;
}

void warn(const std::string& line1, const std::string& line2) {
    const LWMessageFuncs* messages = MessageSink::table();
    if (messages && messages->warning) messages->warning(line1.c_str(), line2.c_str());
}

// Object items of the host's scene showing `mesh`, in load order.
std::vector<const Item*> itemsShowing(const SceneContent& content, const ObjectMesh* mesh) {
    std::vector<const Item*> out;
    if (!content.scene || !mesh) return out;
    for (const auto& item : content.scene->items(ItemType::Object))
        if (item->object.mesh.get() == mesh) out.push_back(item.get());
    return out;
}

// The mesh whose surface list holds `surface`, or null.
const ObjectMesh* meshOf(const SceneContent& content, const Surface& surface) {
    if (!content.scene) return nullptr;
    for (const auto& item : content.scene->items(ItemType::Object)) {
        const ObjectMesh* mesh = item->object.mesh.get();
        if (!mesh) continue;
        for (const Surface& s : mesh->surfaces)
            if (&s == &surface) return mesh;
    }
    return nullptr;
}

bool needsUv(const std::vector<PreparedLayer>& layers) {
    for (const PreparedLayer& p : layers)
        if (p.layer.kind == TextureLayer::Kind::Image &&
            p.layer.projection == TextureProjection::UV)
            return true;
    return false;
}

std::map<ItemId, UvMesh> uvMeshes(const std::vector<const Item*>& items) {
    std::map<ItemId, UvMesh> out;
    for (const Item* item : items)
        out[item->id] = UvMesh{frozenMesh(*item)};
    return out;
}

void hashLayer(Hash& h, const TextureLayer& l) {
    h.value(l.kind);
    h.value(l.enabled);
    h.value(l.invert);
    h.value(l.blend);
    h.value(l.opacity);
    h.value(l.mapping.center);
    h.value(l.mapping.size);
    h.value(l.mapping.rotation);
    h.value(l.mapping.falloffType);
    h.value(l.mapping.falloff);
    h.value(l.mapping.worldCoordinates);
    h.value(l.projection);
    h.value(l.axis);
    h.text(l.imagePath);
    h.value(l.wrapU);
    h.value(l.wrapV);
    h.value(l.wrapWidth);
    h.value(l.wrapHeight);
    h.text(l.uvMap);
    h.value(l.pixelBlending);
    h.text(l.procedure);
    h.bytes(l.procedureData.data(), l.procedureData.size());
    h.value(l.value);
}

void hashPlace(Hash& h, const SceneContent& content, const std::vector<const Item*>& items) {
    h.value(content.scene);
    h.text(content.sceneFile);
    for (const Item* item : items) {
        h.value(item->id);
        h.text(item->object.filePath);
        h.value(item->object.subdivisionRenderLevel);
    }
}

} // namespace

std::vector<TextureLayer> decodeChannelLayers(const Surface& surface, const std::string& channel) {
    std::vector<TextureLayer> out;
    for (std::size_t i = 0; i < surface.blocks.size(); ++i)
        if (surface.blocks[i].channel == channel)
            out.push_back(decodeTextureLayer(surface.blocks[i], surface.name, i + 1));
    return out;
}

std::shared_ptr<const ChannelTexture>
buildSurfaceTexture(const SceneContent& content, const Surface& surface, const std::string& channel) {
    const ObjectMesh* mesh = meshOf(content, surface);
    const std::vector<const Item*> items = itemsShowing(content, mesh);
    const ContentDirectory folders =
        imageSearchFolders(content, items.empty() ? nullptr : items.front());

    std::vector<PreparedLayer> layers;
    for (std::size_t i = 0; i < surface.blocks.size(); ++i) {
        const TextureBlock& block = surface.blocks[i];
        if (block.channel != channel) continue;
        TextureLayer layer;
        try {
            layer = decodeTextureLayer(block, surface.name, i + 1);
        } catch (const FormatError& e) {
            warn("Texture layer " + std::to_string(i + 1) + " of surface \"" + surface.name +
                     "\" is damaged and left out",
                 e.what());
            continue;
        }
        const TextureImage* image = nullptr;
        if (layer.kind == TextureLayer::Kind::Image && mesh && content.scene) {
            for (const ImageClip& clip : mesh->clips)
                if (clip.index == layer.clipIndex && !clip.stillImage.empty())
                    image = ImageStore::global().image(clip.stillImage, folders);
        }
        layers.push_back(prepareLayer(std::move(layer), image));
    }
    std::map<ItemId, UvMesh> meshes;
    if (needsUv(layers)) meshes = uvMeshes(items);
    return std::make_shared<const ChannelTexture>(channel, isColorChannel(channel),
                                                  std::move(layers), std::move(meshes));
}

std::shared_ptr<const ChannelTexture> buildClipMapTexture(const SceneContent& content,
                                                          const Item& object) {
    if (object.type != ItemType::Object || !object.object.clipMap) return nullptr;
    TextureLayer layer = *object.object.clipMap;
    layer.channel = kClipMapChannel;
    const TextureImage* image = nullptr;
    if (layer.kind == TextureLayer::Kind::Image && content.scene && !layer.imagePath.empty())
        image = ImageStore::global().image(layer.imagePath, imageSearchFolders(content, &object));
    std::vector<PreparedLayer> layers;
    layers.push_back(prepareLayer(std::move(layer), image));
    std::map<ItemId, UvMesh> meshes;
    if (needsUv(layers)) meshes = uvMeshes({&object});
    return std::make_shared<const ChannelTexture>(kClipMapChannel, false, std::move(layers),
                                                  std::move(meshes));
}

std::uint64_t surfaceTextureKey(const SceneContent& content, const Surface& surface,
                                const std::string& channel) {
    Hash h;
    h.text(channel);
    for (const TextureBlock& b : surface.blocks) {
        if (b.channel != channel) continue;
        h.bytes(b.data.data(), b.data.size());
        h.bytes("|", 1);
    }
    const ObjectMesh* mesh = meshOf(content, surface);
    h.value(mesh);
    if (mesh)
        for (const ImageClip& clip : mesh->clips) {
            h.value(clip.index);
            h.text(clip.stillImage);
        }
    hashPlace(h, content, itemsShowing(content, mesh));
    return h.result();
}

std::uint64_t clipMapTextureKey(const SceneContent& content, const Item& object) {
    Hash h;
    if (object.object.clipMap) hashLayer(h, *object.object.clipMap);
    hashPlace(h, content, {&object});
    return h.result();
}

} // namespace refhost
