// The shader handler's access record: one shading point of a host surface, with the surface's
// channels that a shader reads and changes, and the ray functions it may call.
#pragma once

#include "framework/host/lwraytrace.h"
#include "framework/host/lwtypes.h"

extern "C" {

// Filled by the host for each evaluation of a shader handler, and by rayShade for the nearest
// surface along a ray. Positions and lengths are in metres; normals and directions are unit
// vectors in world space; colours are linear RGB, 0 .. 1 nominal. Lives on the calling render
// thread for the duration of one call.
typedef struct st_LWShaderAccess {
    // Inputs: where and how the point is seen.
    int sx, sy;          // image pixel of the evaluation
    double oPos[3];      // position on the undeformed mesh (object space)
    double wPos[3];      // position in world space
    double gNorm[3];     // geometric normal, facing the viewer
    double spotSize;     // width of the ray footprint at the point
    double raySource[3]; // origin of the incoming ray
    double rayLength;    // distance from raySource to the point
    double cosine;       // -(wNorm . ray direction)
    double oXfrm[9];     // object-to-world 3x3, row-major
    double wXfrm[9];     // world-to-object 3x3, row-major
    LWItemID objID;      // object item of the point
    int polNum;          // index of the polygon within its object
    // Outputs, holding the surface's evaluated values on entry; a shader changes them in place.
    double wNorm[3];              // shading normal (after bump)
    double color[3];              // base colour
    double luminous;              // luminosity
    double diffuse;               // diffuse level
    double specular;              // specular level
    double mirror;                // reflectivity
    double transparency;          // transparency
    double eta;                   // index of refraction
    double roughness;             // specular roughness: 1 / (specular exponent)
    LWIlluminateFunc* illuminate; // ray functions, null when the evaluation offers none
    LWRayTraceFunc* rayTrace;
    LWRayCastFunc* rayCast;
    LWRayShadeFunc* rayShade;
    int flags;             // LWRT_* bits of the ray that reached this point
    int bounces;           // ray recursion depth (0 for camera rays)
    LWSurfaceID surface;   // surface of the polygon
    LWPntID verts[4];      // up to four corners for vertex-map interpolation (null when unused)
    float weights[4];      // their interpolation weights, summing to 1
    float vertsWPos[4][3]; // their world positions
    LWPolID polygon;       // the polygon's host id
    double replacement_percentage; // share of the final colour taken from replacement_color
    double replacement_color[3];
    double reflectionBlur; // reflection blurring, 0 .. 1
    double refractionBlur; // refraction blurring, 0 .. 1
    double translucency;   // translucency level
    double colorHL;        // colour highlights, 0 .. 1
    double colorFilter;    // transparency colour filter, 0 .. 1
    double subsx, subsy;   // sub-pixel position of the sample within the pixel, 0 .. 1
    double ray[3];         // direction of the incoming ray
} LWShaderAccess;

// Shader handler flags: what the shader changes, returned by its flags callback. A shader that
// only changes the colour may return 0 and still be called; the host uses the bits to skip work.
#define LWSHF_NORMAL (1 << 0)
#define LWSHF_COLOR (1 << 1)
#define LWSHF_LUMINOUS (1 << 2)
#define LWSHF_DIFFUSE (1 << 3)
#define LWSHF_SPECULAR (1 << 4)
#define LWSHF_MIRROR (1 << 5)
#define LWSHF_TRANSP (1 << 6)
#define LWSHF_ETA (1 << 7)
#define LWSHF_ROUGH (1 << 8)
#define LWSHF_TRANSLUCENT (1 << 9)
#define LWSHF_RAYTRACE (1 << 10) // the shader calls the ray functions

// The object ID the host passes for its special shading evaluations (routed to evaluateSpecial).
#define LWSHADER_SPECIAL_OBJECT ((LWItemID)(uintptr_t)0x10007FFFu)

} // extern "C"
