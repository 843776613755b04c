// Texture evaluation ("Texture Functions 2") and the micro-polygon record: the shading point that
// surfaces, textures and variant parameters are evaluated at.
#pragma once

#include "framework/host/lwraytrace.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWTEXTUREFUNCS_GLOBAL "Texture Functions 2"

// One shading point. The host's initMP (LWVParmFuncs) sets every field to a neutral value; the
// caller fills what it knows. Positions and lengths are in metres, normals and directions are unit
// vectors in world space unless said otherwise. Matrices are 3x3, row-major.
typedef struct st_LWMicropol {
    double oPos[3];        // position on the undeformed mesh (object space)
    double wPos[3];        // position in world space
    double oScl[3];        // object scale per axis
    double gNorm[3];       // geometric normal, facing the viewer
    double wNorm[3];       // smoothed (shading) normal, facing the viewer
    double ray[3];         // direction of the incoming ray
    double bumpHeight;     // the surface's bump amplitude
    double txVal;          // scalar value passed through a texture (in and out)
    double spotSize;       // width of the ray footprint at the point
    double raySource[3];   // origin of the incoming ray
    double rayLength;      // distance from raySource to the point
    double cosine;         // -(wNorm . ray)
    double oXfrm[9];       // object-to-world 3x3
    double wXfrm[9];       // world-to-object 3x3
    LWItemID objID;        // object item of the point
    LWSurfaceID srfID;     // surface of the polygon
    LWPntID verts[4];      // up to four corners for vertex-map interpolation (null when unused)
    float weights[4];      // their interpolation weights, summing to 1
    float vertsWPos[4][3]; // their world positions
    int oAxis;             // dominant axis of the object-space normal (0, 1, 2); host use
    int wAxis;             // dominant axis of the world-space normal; host use
    int context;           // evaluation context (LWMPC_*); host use
    int sampleIndex;       // antialiasing sample of the evaluation; host use
    LWIlluminateFunc* illuminate; // ray functions, null when the evaluation offers none
    LWRayTraceFunc* rayTrace;
    LWRayCastFunc* rayCast;
    LWRayShadeFunc* rayShade;
    int bounces;     // ray recursion depth of the evaluation (0 for camera rays); host use
    LWPolID polygon; // the polygon's host id
} LWMicropol;

// Values of LWMicropol::context (our own numbering).
#define LWMPC_RENDER 0  // final rendering
#define LWMPC_PREVIEW 1 // interactive preview

// Evaluation of a surface channel's texture at a micro-polygon.
typedef struct st_LWTextureFuncs {
    // Passes the channel value(s) in `value` through the texture layers and writes the result
    // back: one double for scalar channels, three (red, green, blue) for colour channels. Before
    // the call the caller puts the scalar value (or the colour's luminance) into mp->txVal.
    // Returns the texture's coverage in [0, 1]. Read-only on the texture: thread-safe.
    double (*evaluate)(LWTextureID texture, LWMicropol* mp, double* value);
    // Gradient of the texture's scalar value at the micro-polygon (world space, per metre; the
    // value passed through the layers starts from mp->txVal), used for bump mapping; the zero
    // vector for a flat texture. Read-only on the texture: thread-safe.
    void (*gradient)(LWTextureID texture, LWMicropol* mp, LWDVector grad);
    // The texture's channel name (for messages), or null.
    const char* (*name)(LWTextureID texture);
} LWTextureFuncs;

} // extern "C"
