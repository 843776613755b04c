// One light's diffuse and specular light at a shaded point of a host surface, by the same rules
// the module lights instances with: falloff, spot cone and soft edge, shadows of host geometry
// (shadow colour where blocked), the instances' shadows through the volumetric handlers, and
// area and linear lights sampled at hashed, rotated sample points.
#pragma once

#include "refhost/shading/reflectance.h"
#include "refhost/shading/shading_host.h"

namespace refhost::shading {

// Who receives the light: the surface's object options.
struct Receiver {
    RayOrigin origin;            // where shadow rays leave from
    bool receivesShadows = true; // self-shadowing or shadow receiving on
    bool excluded = false;       // the object excludes this light
};

struct LightColour {
    Vec3 diffuse;
    Vec3 specular;
};

// Light of `light` at `s` seen along `view` (unit, back towards the viewer), with at most
// `budget` samples for area and linear lights.
LightColour lightContribution(const SurfaceSample& s, Vec3 view, const LightState& light,
                              const Receiver& receiver, int budget, const ShadingHost& host);

// What the host's illuminate answers for `light` at `position`: the light's colour there
// (falloff and spot cone included) and the unit direction of its travel (from the light towards
// the point). False, with black, when the point is outside the cone, beyond the range or in the
// shadow of host geometry (for lights with shadows on, when the scene traces shadows).
bool illuminatePoint(const LightState& light, Vec3 position, const RayOrigin& from,
                     const ShadingHost& host, Vec3& colour, Vec3& direction);

} // namespace refhost::shading
