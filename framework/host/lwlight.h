// Light information ("LW Light Info 3"): type, colour, shadows and falloff of the scene's lights.
#pragma once

#include "framework/host/lwrender.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWLIGHTINFO_GLOBAL "LW Light Info 3"

// The pseudo-lights LWITEM_RADIOSITY and LWITEM_CAUSTICS accepted by illuminate are in lwrender.h.

// Light types.
#define LWLIGHT_DISTANT 0
#define LWLIGHT_POINT 1
#define LWLIGHT_SPOT 2
#define LWLIGHT_LINEAR 3
#define LWLIGHT_AREA 4

// Shadow types.
#define LWLSHAD_OFF 0
#define LWLSHAD_RAYTRACE 1
#define LWLSHAD_MAP 2

// Falloff types (with range r and distance d: none 1, linear max(0, 1 - d/r), inverse distance
// r/d, inverse distance squared (r/d)^2).
#define LWLFALL_OFF 0
#define LWLFALL_LINEAR 1
#define LWLFALL_INV_DIST 2
#define LWLFALL_INV_DIST_2 3

// Light flags.
#define LWLFL_LIMITED_RANGE (1 << 0)
#define LWLFL_NO_DIFFUSE (1 << 1)  // the light adds no diffuse (or translucent) light
#define LWLFL_NO_SPECULAR (1 << 2) // the light adds no specular highlights
#define LWLFL_NO_CAUSTICS (1 << 3)
#define LWLFL_LENS_FLARE (1 << 4)
#define LWLFL_VOLUMETRIC (1 << 5)

// Read-only during rendering and safe from any render thread. Colours are linear RGB.
typedef struct st_LWLightInfo {
    void (*ambient)(LWTime time, LWDVector color); // ambient colour times ambient intensity
    int (*type)(LWItemID light);                   // LWLIGHT_*
    // Colour times intensity: the light that arrives unshadowed before falloff.
    void (*color)(LWItemID light, LWTime time, LWDVector color);
    int (*shadowType)(LWItemID light); // LWLSHAD_*
    // Spot cone: half-angle of the full cone and width of its soft edge, both radians.
    void (*coneAngles)(LWItemID light, LWTime time, double* radius, double* edge);
    unsigned int (*flags)(LWItemID light);        // LWLFL_*
    double (*range)(LWItemID light, LWTime time); // falloff range r, metres
    int (*falloff)(LWItemID light);               // LWLFALL_*
    LWImageID (*projImage)(LWItemID light);       // projection image, or null
    int (*quality)(LWItemID light);               // area and linear light quality, >= 1
    void (*rawColor)(LWItemID light, LWTime time, LWDVector color); // colour without intensity
    double (*intensity)(LWItemID light, LWTime time);
    // Colour of shadowed areas (black for ordinary shadows), without intensity.
    void (*shadowColor)(LWItemID light, LWTime time, LWDVector color);
} LWLightInfo;

} // extern "C"
