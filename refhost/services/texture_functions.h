// "Texture Functions 2": the textures of surface channels, handed out by the surface functions,
// and the clip maps of objects, handed out by the object information.
#pragma once

#include "framework/host/lwtxtr.h"
#include "refhost/scene/item.h"
#include "refhost/scene/surface.h"

#include <string>

namespace refhost {

// The handle of `surface`'s texture on `channel` within the current host's scene. The texture is
// built (layers decoded, images loaded) on the first request and again whenever the surface's
// blocks or the files around it change; a handle stays valid for the life of the program.
// Thread-safe (locked); meant for set-up, not for every sample.
LWTextureID textureHandle(const Surface& surface, const std::string& channel);

// The handle of `object`'s clip-map texture, or null when it has none. As textureHandle.
LWTextureID clipMapHandle(const Item& object);

// The table. evaluate passes the channel value through the layers and answers the coverage;
// gradient answers the world-space gradient of the scalar value; name answers the channel's name
// ("ClipMap" for clip maps). Evaluation takes no lock: any number of render threads at once.
LWTextureFuncs* textureFunctionsTable();

} // namespace refhost
