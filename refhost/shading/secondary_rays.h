// What is seen through and in a shaded surface: additive transparency, straight or bent
// transparency (refraction, with total internal reflection turned into a mirror ray) and
// reflection, sharing the hit's ray budget by hashed draws; blurred rays sampled over a cone.
#pragma once

#include "refhost/shading/shade_hit.h"

namespace refhost::shading {

// The secondary contribution X of `s` (before clamping). Sets `coverage` to what the surface
// passes on: the incoming coverage for straight transparency, what the refraction ray found
// otherwise, 0 without transparency.
Vec3 secondaryContribution(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
                           double& coverage);

// The environment seen along `direction`: the backdrop, or black where the surface asks for an
// environment image the host has not got.
Vec3 environmentColour(Vec3 direction, bool usesImage, const ShadingHost& host);

} // namespace refhost::shading
