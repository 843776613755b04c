// The host's reading of the shared reflectance formula (shading_model/reflectance.h): its surface
// samples, its colours (Vec3) and the light's LWLFL_* bits, so that host surfaces reflect light
// exactly as instances do.
#pragma once

#include "framework/host/lwlight.h"
#include "refhost/motion/vec3.h"
#include "refhost/shading/surface_sample.h"
#include "shading_model/reflectance.h"

namespace refhost::shading {

using Reflectance = varnix::ReflectanceOf<Vec3>;

// `toLight` and `view` are unit vectors from the point (towards the light, back along the ray);
// `lightFlags`: LWLFL_NO_DIFFUSE drops the diffuse and translucent part, LWLFL_NO_SPECULAR the
// highlight.
inline Reflectance reflectance(const SurfaceSample& s, Vec3 toLight, Vec3 view,
                               unsigned lightFlags) {
    return varnix::reflectanceOf(
        s, toLight, view, {!(lightFlags & LWLFL_NO_DIFFUSE), !(lightFlags & LWLFL_NO_SPECULAR)});
}

} // namespace refhost::shading
