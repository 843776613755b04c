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

// The environment seen along `direction`: the backdrop, or the surface's spherical image when it
// asks for one (black when the image is missing or empty).
Vec3 environmentColour(Vec3 direction, bool usesImage, const TextureImage* image,
                       double seamAngle, const ShadingHost& host);

} // namespace refhost::shading
