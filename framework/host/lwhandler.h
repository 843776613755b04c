// Handler callback tables: how the host creates, persists and drives the instances of a handler
// server, and the local records that handler and interface activations fill in.
//
// The host passes one of the records below as the `local` argument of an activation. The
// activation fills the callbacks; the host then calls them with the opaque instance pointer that
// create returned. Evaluate callbacks may run concurrently on several render threads.
#pragma once

#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

extern "C" {

// Access records handed to evaluate; each is declared with its service.
struct st_LWCustomObjAccess; // lwcustobj.h
struct st_LWVolumeAccess;    // lwvolume.h
struct st_LWPixelAccess;     // lwfilter.h
struct st_LWShaderAccess;    // lwshader.h

typedef void* LWInstance; // a handler instance, owned by the host between create and destroy

// Instance lifetime and persistence, common to every handler class.
typedef struct st_LWInstanceFuncs {
    void* priv; // the module's server data, passed back to create
    // `context` is class-specific (the item ID for custom objects, else null). On failure returns
    // null and stores a fixed error text through `error`.
    LWInstance (*create)(void* priv, void* context, LWError* error);
    void (*destroy)(LWInstance inst);
    LWError (*copy)(LWInstance to, LWInstance from); // both of the same server
    LWError (*load)(LWInstance inst, const LWLoadState* state);
    LWError (*save)(LWInstance inst, const LWSaveState* state);
    // One line describing the instance; the text stays valid until the next call for `inst`.
    const char* (*descln)(LWInstance inst);
} LWInstanceFuncs;

// Item dependencies. The host may pass a null item table; then neither callback is filled.
typedef struct st_LWItemFuncs {
    // Items the instance depends on, ended by LWITEM_NULL; owned by the instance. Null = none.
    const LWItemID* (*useItems)(LWInstance inst);
    // Renumbering: pairs (old, new) one after the other, ended by an old ID of LWITEM_NULL.
    void (*changeID)(LWInstance inst, const LWItemID* pairs);
} LWItemFuncs;

// Render pass: init before the pass, newTime per frame (and antialiasing pass), cleanup after.
typedef struct st_LWRenderFuncs {
    LWError (*init)(LWInstance inst, int mode); // mode: LWINIT_*
    void (*cleanup)(LWInstance inst);
    LWError (*newTime)(LWInstance inst, LWFrame frame, LWTime time);
} LWRenderFuncs;

#define LWINIT_PREVIEW 0 // render modes passed to init
#define LWINIT_RENDER 1

// Server classes and the activation versions this module speaks.
#define LWCUSTOMOBJ_HCLASS "CustomObjHandler"
#define LWCUSTOMOBJ_ICLASS "CustomObjInterface"
#define LWVOLUMETRIC_HCLASS "VolumetricHandler"
#define LWPIXELFILTER_HCLASS "PixelFilterHandler"
#define LWSHADER_HCLASS "ShaderHandler"
#define LWSHADER_ICLASS "ShaderInterface"

#define LWCUSTOMOBJ_VERSION 5
#define LWVOLUMETRIC_VERSION 4
#define LWPIXELFILTER_VERSION 4
#define LWSHADER_VERSION 4
#define LWINTERFACE_VERSION 4

// Handler local records: instance, item and render tables (the host owns them and may pass
// null for `item`), then evaluate and flags.
typedef struct st_LWCustomObjHandler {
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    // Draws the item in a viewport; called on the interface thread at every redraw.
    void (*evaluate)(LWInstance inst, const struct st_LWCustomObjAccess* access);
    unsigned int (*flags)(LWInstance inst); // LWCOF_* bits
} LWCustomObjHandler;

typedef struct st_LWVolumetricHandler {
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    // One ray segment; returns the distance up to which the volume was evaluated. Called on
    // render threads, concurrently.
    double (*evaluate)(LWInstance inst, struct st_LWVolumeAccess* access);
    unsigned int (*flags)(LWInstance inst); // LWVOLF_* bits (lwvolume.h)
} LWVolumetricHandler;

typedef struct st_LWPixelFilterHandler {
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    // One pixel of the rendered image, after the host rendered its own geometry for the pass.
    void (*evaluate)(LWInstance inst, const struct st_LWPixelAccess* access);
    unsigned int (*flags)(LWInstance inst); // buffer request bits (lwfilter.h)
} LWPixelFilterHandler;

typedef struct st_LWShaderHandler {
    LWInstanceFuncs* inst;
    LWItemFuncs* item;
    LWRenderFuncs* rend;
    // One surface spot; the shader changes the access record's fields in place. Called on
    // render threads, concurrently.
    void (*evaluate)(LWInstance inst, struct st_LWShaderAccess* access);
    unsigned int (*flags)(LWInstance inst); // LWSHF_* bits (lwshader.h)
} LWShaderHandler;

// Interface local record ("CustomObjInterface", "ShaderInterface"): the host fills `inst`; the
// activation sets either an XPanel view to embed in the host's window (`panel`), or an options
// function that opens the server's own panel, and optionally a command function.
typedef struct st_LWInterface {
    LWInstance inst;
    LWXPanelID panel;
    LWError (*options)(LWInstance inst);
    LWError (*command)(LWInstance inst, const char* command);
} LWInterface;

} // extern "C"
