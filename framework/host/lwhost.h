// The host's colour picker ("Color Picker") and the other user-interface services that the module
// acquires but does not call (file requesters, file type patterns, preview, editors, shelf).
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

#define LWCOLORACTIVATEFUNC_GLOBAL "Color Picker"

// The global returns a pointer to an LWColorActivateFunc; this is the request version it takes.
#define LWCOLORPICK_VERSION 4

// Called while the user drags in the picker, with the current colour (0 .. 1).
typedef void LWHotColorFunc(void* data, float r, float g, float b);

typedef struct st_LWColorPickLocal {
    int result;              // out: 1 or more when a colour was chosen, 0 cancelled, < 0 failure
    const char* title;       // window title
    float red, green, blue;  // in: the starting colour; out: the chosen colour (0 .. 1)
    void* data;              // handed to hotFunc
    LWHotColorFunc* hotFunc; // may be null
} LWColorPickLocal;

// Shows the picker (modal, user-interface thread); returns 0 when the request was handled (see
// `result`), else an AFUNC_* failure such as a version the host does not offer.
typedef int LWColorActivateFunc(int version, LWColorPickLocal* local);

// Acquired at start-up so that a host without them is recognised, never called: each table stays
// opaque to the module.
#define LWFILEREQFUNC_GLOBAL "File Request"
#define LWFILEACTIVATEFUNC_GLOBAL "File Request 2"
#define LWFILETYPEFUNC_GLOBAL "File Type Pattern"
#define LWPREVIEWFUNCS_GLOBAL "Preview Functions"
#define LWSURFEDFUNCS_GLOBAL "SurfaceEditor Functions"
#define LWTXTREDFUNCS_GLOBAL "Texture Editor 2"
#define LWSHELFFUNCS_GLOBAL "LWShelfFuncs"

typedef struct st_LWFileReqFuncs LWFileReqFuncs;
typedef struct st_LWFileActivateFuncs LWFileActivateFuncs;
typedef struct st_LWFileTypeFuncs LWFileTypeFuncs;
typedef struct st_LWPreviewFuncs LWPreviewFuncs;
typedef struct st_LWSurfEdFuncs LWSurfEdFuncs;
typedef struct st_LWTxtrEdFuncs LWTxtrEdFuncs;
typedef struct st_LWShelfFuncs LWShelfFuncs;

} // extern "C"
