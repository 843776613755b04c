// The host's ray functions, handed to volumetric handlers, pixel filters, shaders and texture
// evaluation so that a plug-in can light points and trace rays through the host's scene.
//
// Every access record that offers them (LWVolumeAccess, LWPixelAccess, LWShaderAccess and the
// micro-polygon LWMicropol) carries the same four pointers in the order illuminate, rayTrace,
// rayCast, rayShade. A record that does not offer them holds null pointers. The host may call them
// from any render thread that is evaluating; they are re-entrant.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

struct st_LWShaderAccess;

// Light `light` as seen from `position` (world, metres). Writes the unit direction of the light's
// travel (from the light towards the point) into `direction` and the light's colour arriving at
// the point, shadows of host geometry included, into `color`. Returns a value above zero when the
// point receives light, zero when it is unlit or in shadow; the pseudo-lights LWITEM_RADIOSITY and
// LWITEM_CAUSTICS answer non-zero with their indirect colour.
typedef int LWIlluminateFunc(LWItemID light, const LWDVector position, LWDVector direction,
                             LWDVector color);

// Trace a full ray (host geometry and volumetrics) from `position` along the unit `direction`.
// Writes the colour seen into `color` and returns the distance to the first surface, or a negative
// value when the ray leaves the scene (then `color` holds the backdrop).
typedef double LWRayTraceFunc(const LWDVector position, const LWDVector direction, LWDVector color);

// Distance from `position` along the unit `direction` to the nearest host surface, or a negative
// value when there is none. Nothing is shaded.
typedef double LWRayCastFunc(const LWDVector position, const LWDVector direction);

// Like rayCast, but fills `shaderAccess` with the shading inputs and the evaluated surface of the
// nearest host surface (position, normals, colour, channels). Returns the distance, or a negative
// value when nothing is hit (then the record is left as it was).
typedef double LWRayShadeFunc(const LWDVector position, const LWDVector direction,
                              struct st_LWShaderAccess* shaderAccess);

// Kinds of ray, as found in the `flags` of LWShaderAccess (and handed to the host's evaluation
// of textures). A camera ray has none of these bits.
#define LWRT_SHADOW (1 << 0)     // shadow ray towards a light
#define LWRT_REFLECTION (1 << 1) // traced reflection ray
#define LWRT_REFRACTION (1 << 2) // traced refraction ray
#define LWRT_DISSOLVE (1 << 3)   // the surface is being dissolved
#define LWRT_PREVIEW (1 << 4)    // interactive preview rendering
#define LWRT_RADIOSITY (1 << 5)  // radiosity gathering ray
#define LWRT_CAUSTICS (1 << 6)   // caustics ray

} // extern "C"
