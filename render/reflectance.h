// How much of one light a surface sample reflects towards the viewer: the diffuse (and
// translucent) part and the specular highlight, per unit of light colour. Pure maths.
#pragma once

#include "render/surface_sample.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

namespace varnix {

struct Reflectance {
    Colour diffuse;
    Colour specular;
};

// `toLight` (unit) points from the hit towards the light, `toViewer` (unit) back along the ray.
// `lightFlags` are the light's LWLFL_* bits: LWLFL_NO_DIFFUSE drops the diffuse and translucent
// part, LWLFL_NO_SPECULAR the highlight. A fully transparent surface reflects no diffuse light.
Reflectance reflectance(const SurfaceSample& sample, Vec3 toLight, Vec3 toViewer,
                        unsigned int lightFlags);

// The diffuse falloff of a cosine c under "DiffuseSharpness" s: cos((2θ/π)^(1 + 2.77 s +
// 10.23 s^3) π/2) with θ = acos c; c itself for s = 0.
double sharpenedCosine(double c, double sharpness);

} // namespace varnix
