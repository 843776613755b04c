// Custom object drawing: what a custom object handler draws into a viewport at each redraw.
//
// The access record is valid only during the evaluate call that receives it and only on that
// thread. Every drawing function takes `dispData` first. Points are given in the coordinate
// system named by the `csys` argument (LWCSYS_*); colours are RGBA, 0..1 per channel.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

// Viewport types (`view`); our numbering.
#define LWVIEW_ZY 0 // side view
#define LWVIEW_XZ 1 // top view
#define LWVIEW_XY 2 // front view
#define LWVIEW_PERSP 3
#define LWVIEW_LIGHT 4
#define LWVIEW_CAMERA 5
#define LWVIEW_SCHEMA 6

// Access flags (`flags`). LWCOFL_SELECTED is fixed by the host.
#define LWCOFL_SELECTED (1 << 0) // the item is selected
#define LWCOFL_PICKING (1 << 1)  // drawing for selection, not for display

// Line patterns (`setPattern`). LWLPAT_DOT is fixed by the host.
#define LWLPAT_SOLID 0
#define LWLPAT_DOT 1
#define LWLPAT_DASH 2
#define LWLPAT_LONGDOT 3

// Coordinate systems. LWCSYS_WORLD is fixed by the host.
#define LWCSYS_WORLD 0    // world space
#define LWCSYS_OBJECT 1   // the item's own space (or the item set by setCSysItem)
#define LWCSYS_VIEWPORT 2 // viewport space: x, y in pixels from the lower left, z ignored

// Text justification (`text`); our numbering.
#define LWJUST_LEFT 0
#define LWJUST_CENTER 1
#define LWJUST_RIGHT 2

// Draw modes (`setDrawMode`), bits; our numbering.
#define LWCODRAW_DEPTHTEST (1u << 0) // hide what lies behind scene geometry
#define LWCODRAW_FILLED (1u << 1)    // fill polygons, triangles, quads and disks
#define LWCODRAW_BLEND (1u << 2)     // blend with the colour's alpha

// Handler flags returned by the custom object's `flags` callback; our numbering.
#define LWCOF_SCHEMA_OK (1u << 0)      // draw also in schematic views
#define LWCOF_VIEWPORT_INDEX (1u << 1) // `view` holds a viewport index, not a type
#define LWCOF_NO_DEPTH_BUFFER (1u << 2)
#define LWCOF_OVERLAY (1u << 3) // draw after the scene, on top

typedef struct st_LWCustomObjAccess {
    int view;       // LWVIEW_*
    int flags;      // LWCOFL_*
    void* dispData; // host's drawing context, first argument of every function below

    void (*setColor)(void* dispData, const float rgba[4]);
    void (*setPattern)(void* dispData, int pattern); // LWLPAT_*
    // Texture for the following filled primitives: `size` x `size` RGBA bytes, or null for none.
    void (*setTexture)(void* dispData, int size, const unsigned char* rgba);
    void (*setUVs)(void* dispData, const double uv0[2], const double uv1[2], const double uv2[2],
                   const double uv3[2]);

    void (*point)(void* dispData, const double p[3], int csys);
    void (*line)(void* dispData, const double a[3], const double b[3], int csys);
    void (*triangle)(void* dispData, const double a[3], const double b[3], const double c[3],
                     int csys);
    void (*quad)(void* dispData, const double a[3], const double b[3], const double c[3],
                 const double d[3], int csys);
    // Circle around `center`, in the viewport's plane; `radius` in the units of `csys`.
    void (*circle)(void* dispData, const double center[3], double radius, int csys);
    void (*text)(void* dispData, const double p[3], const char* text, int just, int csys);

    LWDVector viewPos; // eye position of the viewport, world space
    LWDVector viewDir; // viewing direction, world space, unit length

    // Item whose space LWCSYS_OBJECT means from now on (LWITEM_NULL: the drawn item).
    void (*setCSysItem)(void* dispData, LWItemID item);
    void (*polygon)(void* dispData, unsigned int numPoints, const double (*points)[3], int csys);
    void (*polyIndexed)(void* dispData, unsigned int numIndices, const unsigned int* indices,
                        const double (*points)[3], int csys);
    void (*setDrawMode)(void* dispData, unsigned int mode); // LWCODRAW_* bits
    void (*disk)(void* dispData, const double center[3], double radius, int csys);
} LWCustomObjAccess;

} // extern "C"
