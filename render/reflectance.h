// The renderer's reading of the shared reflectance formula (shading_model/reflectance.h): its
// surface samples, its colours and the light's LWLFL_* bits.
#pragma once

#include "framework/host/lwlight.h"
#include "render/surface_sample.h"
#include "shading_model/reflectance.h"
#include "vecmath/colour.h"

namespace varnix {

using Reflectance = ReflectanceOf<Colour>;

// `lightFlags`: LWLFL_NO_DIFFUSE drops the diffuse and translucent part, LWLFL_NO_SPECULAR the
// highlight.
inline Reflectance reflectance(const SurfaceSample& sample, Vec3 toLight, Vec3 toViewer,
                               unsigned int lightFlags) {
    return reflectanceOf(sample, toLight, toViewer,
                         {!(lightFlags & LWLFL_NO_DIFFUSE), !(lightFlags & LWLFL_NO_SPECULAR)});
}

} // namespace varnix
