// The scene's backdrop ("LW Backdrop Info 2") and fog ("LW Fog Info").
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWBACKDROPINFO_GLOBAL "LW Backdrop Info 2"
#define LWFOGINFO_GLOBAL "LW Fog Info"

// Backdrop types.
#define LWBACK_SOLID 0
#define LWBACK_GRADIENT 1

typedef struct st_LWBackdropInfo {
    // Colour of the backdrop seen along the unit direction `ray` at `time` (linear RGB).
    void (*backdrop)(LWTime time, const double ray[3], double color[3]);
    int type; // LWBACK_*
    // The four gradient colours (the solid colour is `zenith`).
    void (*color)(LWTime time, double zenith[3], double sky[3], double ground[3], double nadir[3]);
    // Gradient squeeze factors above and below the horizon.
    void (*squeeze)(LWTime time, double* sky, double* ground);
} LWBackdropInfo;

// Fog types: the amount rises from minAmt at minDist to maxAmt at maxDist, with t the position
// between them in [0, 1]: linear t, nonlinear 1 as 1 - (1 - t)^2, nonlinear 2 as sin(acos(1 - t)).
#define LWFOG_NONE 0
#define LWFOG_LINEAR 1
#define LWFOG_NONLINEAR1 2
#define LWFOG_NONLINEAR2 3

// Fog flags.
#define LWFOGF_BACKGROUND (1 << 0) // fog takes the backdrop's colour along the ray

typedef struct st_LWFogInfo {
    int type;                       // LWFOG_*
    int flags;                      // LWFOGF_*
    double (*minDist)(LWTime time); // metres
    double (*maxDist)(LWTime time); // metres
    double (*minAmt)(LWTime time);  // 0 .. 1
    double (*maxAmt)(LWTime time);  // 0 .. 1
    void (*color)(LWTime time, double color[3]);
} LWFogInfo;

} // extern "C"
