// A host surface's channels evaluated at a hit: the shading sample before lighting.
#pragma once

#include "framework/host/lwtxtr.h"
#include "refhost/scene/item.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/shading/surface_sample.h"
#include "refhost/shading/surface_textures.h"

namespace refhost::shading {

struct SurfacePoint {
    const Surface* surface = nullptr; // never null
    const Item* object = nullptr;     // the hit's object item
    const MeshLayer* mesh = nullptr;  // its render mesh (vertex colour maps)
    int polygon = -1;                 // index in `mesh`
    double time = 0.0;                // seconds
    double spotSlope = 0.0;
};

// Fills a sample from `mp` (filled for the hit) and the surface's channels at the time: envelopes
// first, then the channel's texture for the textured channels (colour, luminosity, diffuse,
// specularity, reflectivity, transparency, translucency, IOR, glossiness); bump bends the normal
// (written back into `mp`, with its cosine); vertex colouring blends the colour with the
// surface's RGB or RGBA map. Matte objects come back as their matte colour, fully luminous.
// Alpha follows "AlphaOptions": 1 gives "AlphaValue", any other 1 - transparency (an opaque
// surface covers its pixel whatever its option).
SurfaceSample evaluateSurface(const SurfacePoint& point, LWMicropol& mp,
                              const SurfaceTextures& textures);

} // namespace refhost::shading
