// One shaded point of a host surface: the surface's channels evaluated at a hit (textures,
// envelopes, bump, vertex colouring and surface shaders applied). The same channel model as the
// module's instances, so that one object looks the same drawn by either.
#pragma once

#include "framework/host/lwtypes.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"

namespace refhost {
class TextureImage;
}

namespace refhost::shading {

struct SurfaceSample {
    double alpha = 1.0;  // by "AlphaOptions": 1 "AlphaValue", any other 1 - transparency
    int alphaOption = 2; // the surface's "AlphaOptions"
    double distance = 0.0;      // metres from the ray's start to the hit
    double extraDistance = 0.0; // path length before the ray's start (fog uses the sum)
    Vec3 position;              // world
    Vec3 normal;                // world shading normal (after bump), facing the viewer
    Vec3 colour;                // base colour
    double luminosity = 0.0, diffuse = 0.0, specularity = 0.0, reflectivity = 0.0;
    double transparency = 0.0, translucency = 0.0, ior = 1.0, glossiness = 0.0;
    double exponent = 4.0; // 4 * 1024^glossiness
    double colorFilter = 0.0, colorHighlights = 0.0, additiveTransparency = 0.0;
    double diffuseSharpness = 0.0;
    const TextureImage* reflectionImage = nullptr; // the spherical images the options may use
    const TextureImage* refractionImage = nullptr;
    bool reflectionUsesImage = false, refractionUsesImage = false; // option bit 1
    double reflectionSeamAngle = 0.0, refractionSeamAngle = 0.0;  // radians
    bool reflectionTraced = false, refractionTraced = false;      // option bit 0
    double reflectionBlurring = 0.0, refractionBlurring = 0.0;
    double spotSize = 0.0;  // ray footprint width at the hit, metres
    double spotSlope = 0.0; // footprint growth per metre, handed on to traced rays
    ItemId object = kNullItem;
    int polygon = -1; // index in the object's render mesh, -1 for none
};

} // namespace refhost::shading
