// The reflectance of a surface sample for one light direction: a diffuse (with sharpness and
// translucency) and a specular part, both per unit of light colour.
#pragma once

#include "refhost/motion/vec3.h"
#include "refhost/shading/surface_sample.h"

namespace refhost::shading {

struct Reflectance {
    Vec3 diffuse;
    Vec3 specular;
};

// `toLight` and `view` are unit vectors from the point (towards the light, back along the ray);
// `lightFlags` are the light's LWLFL_* bits (no diffuse, no specular).
//  Diffuse (transparency < 1, diffuse allowed): c = max(0, L.N), sharpened by
//    cos((2 acos(c) / pi)^(1 + 2.77 s + 10.23 s^3) * pi / 2), times colour * diffuse; translucency
//    the same with -(L.N).
//  Specular (specularity != 0, allowed): H = normalize(L + V), c = H.N > 0,
//    k = min(1, c^exponent * ((g^2 + 1.5) g^2 + 0.92)), times (1 + (colour - 1) colorHighlights)
//    * specularity.
Reflectance reflectance(const SurfaceSample& s, Vec3 toLight, Vec3 view, unsigned lightFlags);

} // namespace refhost::shading
