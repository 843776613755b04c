// Lighting a shaded hit: luminosity, the host's radiosity and caustics, every active light of the
// scene with host and instance shadows, fog, and what is seen through and in the surface.
#pragma once

#include "render/module_tracer.h"
#include "render/surface_sample.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

namespace varnix {

// The ray budget of a first hit: the most secondary and light-sample rays one shaded point may
// spend across all its effects.
inline constexpr int firstHitBudget = 64;

// What the shading of one hit hands back besides its colour.
struct Compositing {
    double coverage = 0.0;    // in: the pixel's alpha so far; out: after this surface
    Colour behind;            // what lies behind the surface along the ray
    double incomingCoverage = 0.0; // what a surface that lets light straight through leaves
};

// The colour of `sample` seen from `toViewer` (unit, back along the ray) by a ray travelling in
// a medium of index `currentIor`, with at most `budget` secondary and light-sample rays. Every
// component of the result is finite and not negative. Coverage follows the surface's
// "AlphaOptions": 1 gives its alpha value, 2 alpha + (1 - alpha) coverage; every other option
// covers as the surface's opacity does, (1 - transparency) + transparency coverage, so that an
// opaque surface is opaque in the alpha channel. Throws PluginException from a traced hit.
Colour shadeHit(const SurfaceSample& sample, Vec3 toViewer, double currentIor, int budget,
                const ModuleTracer& context, Compositing& compositing);

} // namespace varnix
