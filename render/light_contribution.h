// One light's contribution to a shaded point: the diffuse part (added to the surface's diffuse
// light) and the specular part (its highlight).
//
// Point, spot and distant lights ask the host for their light at the point (host shadows
// included) and then test the instances in between; area and linear lights are sampled over their
// extent with the stateless sample points, each sample tested against host geometry (rayCast) and
// the instances.
#pragma once

#include "framework/host/lwtypes.h"
#include "render/light_facts.h"
#include "render/module_tracer.h"
#include "render/surface_sample.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

namespace varnix {

struct LightContribution {
    Colour diffuse;
    Colour specular;
};

// `toViewer` unit, back along the ray; `budget` caps the samples of area and linear lights.
// `light` as read for the scene's time (ShadingScene::lights). Throws PluginException from an
// instance hit's evaluation in a shadow test.
LightContribution lightContribution(const LightFacts& light, const SurfaceSample& sample,
                                    Vec3 toViewer, int budget, const ModuleTracer& context);

} // namespace varnix
