// SurfaceSample: a surface's channels evaluated at one hit, in world space, ready to be lit. Made
// on the shading thread's stack for every shaded hit, from an instance's micro-polygon or from the
// host's shading of its own surface.
#pragma once

#include "framework/host/lwtypes.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

#include <cstdint>

namespace varnix {

struct SurfaceSample {
    // The pixel's alpha as the surface's "AlphaOptions" asks: 0 gives -1 (the coverage left by
    // the secondary rays), 1 "AlphaValue", 2 1 - transparency, anything else 0.
    double alpha = 0.0;
    std::int32_t alphaOption = 0;
    double distance = 0.0;      // from the ray's start to the hit, metres
    double extraDistance = 0.0; // path length before the ray's start (secondary rays), metres
    Vec3 position;              // world
    Vec3 normal;                // world shading normal, after bump; unit
    Colour colour;              // base colour after textures, vertex colouring and tint
    double luminosity = 0.0, diffuse = 0.0, specularity = 0.0, reflectivity = 0.0;
    double transparency = 0.0, translucency = 0.0, ior = 1.0, glossiness = 0.0;
    double exponent = 4.0; // specular exponent, 4 * 1024^glossiness
    double colorFilter = 0.0, colorHighlights = 0.0, additiveTransparency = 0.0;
    double diffuseSharpness = 0.0;
    LWImageID reflectionImage = nullptr, refractionImage = nullptr;
    std::int32_t reflectionUsesImage = 0, refractionUsesImage = 0; // spherical image maps
    double reflectionSeamAngle = 0.0, refractionSeamAngle = 0.0;   // radians
    std::int32_t reflectionTraced = 0, refractionTraced = 0;
    double reflectionBlurring = 0.0, refractionBlurring = 0.0;
    double spotSize = 0.0;  // ray footprint width at the hit, metres
    double spotSlope = 0.0; // footprint growth per metre, handed on to traced rays
    LWItemID object = nullptr;  // null for host hits that carry none
    LWPolID polygon = nullptr;
};

} // namespace varnix
