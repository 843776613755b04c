// Builds the textures the host hands out: a surface channel's layers, or an object's clip map,
// decoded and with their images loaded, ready for lock-free evaluation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "refhost/scene/surface.h"
#include "refhost/textures/channel_texture.h"
#include "refhost/textures/scene_content.h"

namespace refhost {

struct Item;

// The layers of `surface` that modify `channel`, decoded, in file order. A damaged block throws
// FormatError naming the surface and the layer (its number among all of the surface's blocks).
std::vector<TextureLayer> decodeChannelLayers(const Surface& surface, const std::string& channel);

// The texture of `surface`'s `channel` within the scene `content` (no scene: no images and no UV
// maps). Images come from the object's clips, resolved from the object file's folder, then
// the scene's folders. A damaged block is left out with one warning naming the surface and the
// layer; a missing image warns once (image_store.h). Never throws for bad data.
std::shared_ptr<const ChannelTexture>
buildSurfaceTexture(const SceneContent& content, const Surface& surface, const std::string& channel);

// The clip-map texture of `object` (null when it has none): one scalar layer whose value, from 0,
// is the clip value (the renderer cuts where it is 0.5 or more).
std::shared_ptr<const ChannelTexture> buildClipMapTexture(const SceneContent& content,
                                                          const Item& object);

// A number that changes whenever what buildSurfaceTexture / buildClipMapTexture would build
// changes (block bytes, clip map settings, object and scene files, items showing the mesh).
std::uint64_t surfaceTextureKey(const SceneContent& content, const Surface& surface,
                                const std::string& channel);
std::uint64_t clipMapTextureKey(const SceneContent& content, const Item& object);

} // namespace refhost
