// "Texture Functions 2": the textures of surface channels, handed out by the surface functions.
#pragma once

#include "framework/host/lwtxtr.h"
#include "refhost/scene/surface.h"

#include <string>

namespace refhost {

// The handle of `surface`'s texture on `channel` (one per surface and channel, kept for the life
// of the program's texture registry; thread-safe).
LWTextureID textureHandle(const Surface& surface, const std::string& channel);

// The table. Texture layers are not evaluated yet: evaluate leaves the value as it is and answers
// coverage 0, gradient answers the zero vector, name answers the channel's name.
LWTextureFuncs* textureFunctionsTable();

} // namespace refhost
