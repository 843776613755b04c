// Lighting of one shaded sample: luminosity, the flat ambient term, every light, fog, and the
// transparency, reflection and refraction contributions (secondary_rays.h). The same model the
// module shades instances with, so that both look alike.
#pragma once

#include "refhost/shading/light_contribution.h"
#include "refhost/shading/shading_host.h"

namespace refhost::shading {

struct ShadeInputs {
    Vec3 view;                 // unit, from the hit back towards the ray's origin
    double currentIor = 1.0;   // of the medium the incoming ray travels in
    int budget = 64;           // secondary and light samples this hit may spend
    int depth = 0;             // ray depth of the hit (0 for camera rays)
    Receiver receiver;         // the surface's object options (exclusions are per light)
    const std::vector<ItemId>* excludedLights = nullptr;
    bool excludesAmbient = false;
    Vec3 behind;               // colour behind the surface along the ray
    double incomingCoverage = 0.0; // coverage a surface that lets light straight through leaves
};

// The shaded colour of `s` (negative and non-finite components forced to 0). `coverage` is the
// pixel coverage so far on entry and the coverage after this surface on return.
Vec3 shadeHit(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
              double& coverage);

} // namespace refhost::shading
