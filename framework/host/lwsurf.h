// Surface access ("Surface Functions 2"): find the scene's surfaces and read their channels.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWSURFACEFUNCS_GLOBAL "Surface Functions 2"

// Channel names for getInt, getFlt, getEnv, getTex and getImg. Values of getFlt: one double for
// scalar channels (levels 0 .. 1 nominal, angles in radians), three doubles for colours.
#define SURF_BASE_COLOR "BaseColor"     // flt[3], env per component, tex
#define SURF_BASE_COLOR_R "BaseColor.R" // env of the red component
#define SURF_BASE_COLOR_G "BaseColor.G"
#define SURF_BASE_COLOR_B "BaseColor.B"
#define SURF_LUMINOSITY "Luminosity"                      // flt, env, tex
#define SURF_DIFFUSE "Diffuse"                            // flt, env, tex
#define SURF_SPECULARITY "Specularity"                    // flt, env, tex
#define SURF_GLOSSINESS "Glossiness"                      // flt, env, tex
#define SURF_REFLECTIVITY "Reflectivity"                  // flt, env, tex
#define SURF_TRANSPARENCY "Transparency"                  // flt, env, tex
#define SURF_TRANSLUCENCY "Translucency"                  // flt, env, tex
#define SURF_IOR "IOR"                                    // flt, env, tex
#define SURF_BUMP "Bump"                                  // flt (amplitude), env, tex
#define SURF_SMOOTHING_ANGLE "SmoothingAngle"             // flt, radians; 0 switches smoothing off
#define SURF_SIDEDNESS "Sidedness"                        // int: 1 front only, 3 double sided
#define SURF_COLOR_FILTER "ColorFilter"                   // flt, env
#define SURF_COLOR_HIGHLIGHTS "ColorHighlights"           // flt, env
#define SURF_ADDITIVE_TRANSPARENCY "AdditiveTransparency" // flt, env
#define SURF_DIFFUSE_SHARPNESS "DiffuseSharpness"         // flt, env
#define SURF_REFLECTION_OPTIONS "ReflectionOptions"       // int: SURF_OPT_* bits
#define SURF_REFRACTION_OPTIONS "RefractionOptions"       // int: SURF_OPT_* bits
#define SURF_REFLECTION_IMAGE "ReflectionImage"           // img
#define SURF_REFRACTION_IMAGE "RefractionImage"           // img
#define SURF_REFLECTION_SEAM_ANGLE "ReflectionSeamAngle"  // flt, radians, env
#define SURF_REFRACTION_SEAM_ANGLE "RefractionSeamAngle"  // flt, radians, env
#define SURF_REFLECTION_BLURRING "ReflectionBlurring"     // flt, env
#define SURF_REFRACTION_BLURRING "RefractionBlurring"     // flt, env
#define SURF_ALPHA_OPTIONS "AlphaOptions"                 // int: SURF_ALPHA_*
#define SURF_ALPHA_VALUE "AlphaValue"                     // flt
#define SURF_VERTEX_COLORING "VertexColoring" // flt: blend towards the colour vertex map, 0 .. 1

// Bits of "ReflectionOptions" and "RefractionOptions".
#define SURF_OPT_RAYTRACE (1 << 0) // ray traced
#define SURF_OPT_IMAGE (1 << 1)    // spherical image map

// Values of "AlphaOptions".
#define SURF_ALPHA_UNAFFECTED 0 // the surface leaves alpha alone
#define SURF_ALPHA_CONSTANT 1   // alpha is "AlphaValue"
#define SURF_ALPHA_SURFACE 2    // alpha from transparency

// Values of "Sidedness".
#define SURF_SIDE_FRONT 1
#define SURF_SIDE_DOUBLE 3

// All calls are read-only during rendering and may be made from any render thread. Lists that the
// host returns end with a null entry and stay valid until the scene changes.
typedef struct st_LWSurfaceFuncs {
    LWSurfaceID (*first)(void);               // first surface of the scene, or null
    LWSurfaceID (*next)(LWSurfaceID surface); // next one, or null after the last
    // Surfaces named `name`; with `objName` non-null only those of that object. Null when none.
    LWSurfaceID* (*byName)(const char* name, const char* objName);
    LWSurfaceID* (*byObject)(const char* objName); // every surface of an object, or null
    const char* (*name)(LWSurfaceID surface);
    const char* (*sceneObject)(LWSurfaceID surface);         // name of the object it belongs to
    int (*getInt)(LWSurfaceID surface, const char* channel); // 0 for an unknown channel
    // Pointer to the channel's value(s), owned by the host; null for an unknown channel.
    double* (*getFlt)(LWSurfaceID surface, const char* channel);
    LWEnvelopeID (*getEnv)(LWSurfaceID surface, const char* channel); // null when constant
    LWTextureID (*getTex)(LWSurfaceID surface, const char* channel);  // null when untextured
    LWImageID (*getImg)(LWSurfaceID surface, const char* channel);    // null when none
    // Name of the surface's colour vertex map (type 'RGB ' or 'RGBA'), or null when it has none.
    const char* (*getColorVMap)(LWSurfaceID surface);
} LWSurfaceFuncs;

} // extern "C"
