// The pixel filter handler's access record: one pixel of an antialiasing pass, its buffers, and
// the ray functions a filter may call.
#pragma once

#include "framework/host/lwraytrace.h"
#include "framework/host/lwtypes.h"

extern "C" {

// Buffer numbers of the host's render buffers, read with getVal and written with setVal. The
// colour buffers are consecutive, so red with a count of 3 reads red, green and blue.
typedef int LWBufferType;
#define LWBUF_SPECIAL 0
#define LWBUF_LUMINOUS 1
#define LWBUF_DIFFUSE 2
#define LWBUF_SPECULAR 3
#define LWBUF_MIRROR 4
#define LWBUF_TRANS 5
#define LWBUF_SHADING 9
#define LWBUF_SHADOW 10
#define LWBUF_GEOMETRY 11
#define LWBUF_DEPTH 12 // distance along the camera's forward axis (metres)
#define LWBUF_RED 32
#define LWBUF_GREEN 33
#define LWBUF_BLUE 34
#define LWBUF_ALPHA 35 // coverage, 0 .. 1

// Filled by the host for every pixel it hands to a pixel filter's evaluate; valid only during
// the call, on the calling render thread.
typedef struct st_LWPixelAccess {
    // The pass's sample position: the pixel's corner (column, row from the top) plus the pass's
    // sub-pixel offset, the point the host's own camera ray of this pass goes through.
    double sx, sy;
    // Read `num` consecutive buffers starting at `type` for this pixel into `values`.
    void (*getVal)(LWBufferType type, int num, float* values);
    // Write `num` consecutive buffers starting at `type` for this pixel from `values`.
    void (*setVal)(LWBufferType type, int num, const float* values);
    // Write colour and alpha at once (red, green, blue, alpha).
    void (*setRGBA)(const float rgba[4]);
    // One row `y` of buffer `type` for the whole pass, read-only, or null when not kept.
    const float* (*bufLine)(LWBufferType type, int y);
    LWIlluminateFunc* illuminate;
    LWRayTraceFunc* rayTrace;
    LWRayCastFunc* rayCast;
    LWRayShadeFunc* rayShade;
} LWPixelAccess;

// Pixel filter flags (returned by its flags callback). The low bits may request extra buffers
// (bit n for buffer n, n < 30); colour, alpha and depth are always available.
#define LWPFF_BUFFER(n) (1u << (n))
#define LWPFF_EVERYPASS 0x40000000u // call the filter for every antialiasing pass
#define LWPFF_RAYTRACE 0x80000000u  // the filter calls the ray functions

} // extern "C"
