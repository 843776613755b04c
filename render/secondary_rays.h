// What is seen through and in a shaded surface: additive and straight transparency, refraction
// (with total internal reflection) and reflection, sharp or blurred, from traced rays, spherical
// environment images or the backdrop. The caller's ray budget is divided among the effects by
// stateless draws, so that the number of rays per shaded point stays bounded at every depth.
#pragma once

#include "framework/host/lwtypes.h"
#include "render/module_tracer.h"
#include "render/shade_hit.h"
#include "render/surface_sample.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

namespace varnix {

// The secondary contribution X of `sample`; sets `compositing.coverage` (straight transparency
// passes the incoming coverage through, traced rays leave the coverage of what they hit, and
// everything else leaves 0). Weighting after total internal reflection: the mirrored colour takes
// the colour filter and the weight k * T like every other transmitted colour, so that a glass
// seen at a grazing angle is not brighter than the light it passes on.
Colour secondaryContribution(const SurfaceSample& sample, Vec3 toViewer, double currentIor,
                             int budget, const ModuleTracer& context, Compositing& compositing);

// Where a traced or looked-up direction finds its environment: a spherical image (when the
// surface uses one) or the backdrop.
struct Environment {
    bool usesImage = false;
    LWImageID image = nullptr;
    double seamAngle = 0.0; // radians
};

// The colour of the environment along the unit `direction`: the backdrop when the image is not
// used; black when it is used but there is none (or it is empty); else the spherical image,
// bilinearly filtered and wrapped across the seam.
Colour environmentColour(Vec3 direction, const Environment& environment,
                         const ShadingScene& scene);

} // namespace varnix
