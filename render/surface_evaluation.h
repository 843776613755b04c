// A host surface's channels evaluated at one micro-polygon: what an instance hit looks like
// before any light reaches it.
//
// Reads the host's surface, envelope, texture, object and mesh services from the module's slots
// at the host's current time; the untextured channels come from this thread's copy for the pass
// (surface_channels.h). Safe on any number of render threads at once: every read is of immutable
// host data, and the only mesh record it makes is its own.
#pragma once

#include "framework/host/lwtxtr.h"
#include "framework/host/lwtypes.h"
#include "render/surface_sample.h"

namespace varnix {

// Fills `sample` from `surface` at `mp` (the hit's filled micro-polygon) for a hit whose spot
// grows by `spotSlope` per metre:
//  - distance, position, normal, spot size, object and polygon from the micro-polygon;
//  - a matte object (object flag LWOBJF_MATTE) is its matte colour, fully luminous, alpha 1 and
//    nothing else;
//  - otherwise every channel from its envelope (else its stored value), the textured ones
//    ("BaseColor", "Luminosity", "Diffuse", "Specularity", "Reflectivity", "Transparency",
//    "Translucency", "IOR", "Glossiness") passed through the channel's texture; the "Bump"
//    texture's gradient, scaled by the "Bump" amplitude, tilts the normal (written back into
//    `mp` with its cosine); vertex colouring mixes in the surface's colour map.
// A missing service leaves the channels it would have given at their neutral values.
void evaluateSurface(SurfaceSample& sample, LWSurfaceID surface, LWMicropol& mp,
                     double spotSlope);

} // namespace varnix
