// The volumetric handler's access record: one ray segment that the host hands to a volumetric
// handler, and the volume samples the handler adds along it.
#pragma once

#include "framework/host/lwraytrace.h"
#include "framework/host/lwtypes.h"

extern "C" {

// One sample along the segment. Distances are measured along `dir` from the segment's start
// (LWVolumeAccess::o); `opacity` is optical depth per channel (transmittance exp(-opacity)), so
// a very large value hides everything behind the sample; `color` is the light the sample emits
// or scatters towards the ray's origin.
typedef struct st_LWVolumeSample {
    double dist;       // distance of the sample's start
    double stride;     // length of the sample along the ray, >= 0
    double opacity[3]; // optical depth per channel (red, green, blue), >= 0
    double color[3];   // colour (linear RGB)
} LWVolumeSample;

// Filled by the host for every call of a volumetric handler's evaluate; valid only during the
// call, on the calling render thread.
typedef struct st_LWVolumeAccess {
    void* ray;          // host context of this segment; pass it back to addSample/getOpacity
    int flags;          // LWVEF_* bits
    LWItemID source;    // item that emitted the ray: the camera, or the light for shadow rays
    double o[3];        // ray origin (world, metres)
    double dir[3];      // unit ray direction
    double rayColor[3]; // colour of what lies behind the segment, as the host found it
    double farClip;     // end of the segment, distance from o
    double nearClip;    // start of the segment, distance from o; nearClip <= farClip
    double oDist;       // distance of o from the camera along the whole ray path
    double frustum;     // angular width of the ray's footprint (pixel footprint per metre)
    // Add one sample to the segment. May be called several times per evaluation.
    void (*addSample)(void* ray, LWVolumeSample* sample);
    // Opacity accumulated by earlier samples of this segment up to `dist`; writes it to `opacity`
    // and returns its mean.
    double (*getOpacity)(void* ray, double dist, double opacity[3]);
    LWIlluminateFunc* illuminate;
    LWRayTraceFunc* rayTrace;
    LWRayCastFunc* rayCast;
    LWRayShadeFunc* rayShade;
    void* sourceID; // host element that started the ray (pointer-sized; null for none)
    int bounces;    // ray recursion depth (0 for camera rays)
} LWVolumeAccess;

// LWVolumeAccess::flags.
#define LWVEF_OPACITY (1 << 0)  // the host wants opacity (shadow rays)
#define LWVEF_COLOR (1 << 1)    // the host wants colour: camera, reflection and refraction rays
#define LWVEF_RAYTRACE (1 << 2) // a traced ray, not a camera ray
#define LWVEF_PREVIEW (1 << 3)  // interactive preview rendering

// Volumetric handler flags (returned by its flags callback): the rays, besides camera rays, for
// which the host calls evaluate.
#define LWVOLF_SHADOWS (1 << 0)
#define LWVOLF_REFLECTIONS (1 << 1)
#define LWVOLF_REFRACTIONS (1 << 2)

} // extern "C"
