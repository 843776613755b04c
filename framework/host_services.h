// The module-wide slots of the host's global services, and their acquisition and release.
//
// Three sets: the module set (`getCallbacks`, counted by `moduleServiceUsers`), the instance set
// (`acquireInstanceServices`, called first by every create, counted by `sceneServiceUsers`) and the
// per-frame set (`acquireFrameServices`, called by every newTime dispatch). Transient services are
// fetched again on every call and never released. All functions run on the interface thread
// (create, destroy) or before render threads start (newTime); slots are read without locking
// afterwards.
#pragma once

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwenvel.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwhost.h"
#include "framework/host/lwimage.h"
#include "framework/host/lwlight.h"
#include "framework/host/lwpanel.h"
#include "framework/host/lwprtcl.h"
#include "framework/host/lwraster.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host/lwtxtr.h"
#include "framework/host/lwtypes.h"
#include "framework/host/lwvparm.h"
#include "framework/host/lwxpanel.h"

namespace varnix {

struct HostServices {
    // Stored by every handler activation (always the same value).
    GlobalFunc* globalFunc = nullptr;

    // Decoded host words ("Product Info", "System ID", "Locale Info"), refreshed by getCallbacks.
    unsigned int product = 0;
    unsigned int majorVersion = 0;
    unsigned int minorVersion = 0;
    unsigned int build = 0;
    unsigned int localeWord = 0;
    bool isModeler = false;    // LWSYS_MODELER
    bool isRenderNode = false; // LWSYS_SCREAMERNET: no user interface

    // Module set (acquired).
    LWChannelInfo* channelInfo = nullptr;
    LWDirInfoFunc* dirInfo = nullptr;
    DynaConvertFunc* dynaConvert = nullptr;
    DynaReqFuncs* dynaRequest = nullptr;
    LWEnvelopeFuncs* envelopeFuncs = nullptr;
    LWFileIOFuncs* fileIO = nullptr;
    LWImageList* imageList = nullptr;
    LWImageUtil* imageUtil = nullptr;
    LWInstUpdate* instUpdate = nullptr;
    LWMessageFuncs* messageFuncs = nullptr;
    LWMTUtilFuncs* mtUtil = nullptr;
    LWSceneObjects* sceneObjects = nullptr;
    LWSurfaceFuncs* surfaceFuncs = nullptr;
    LWTextureFuncs* textureFuncs = nullptr;
    LWVParmFuncs* vparmFuncs = nullptr;

    // User-interface services (acquired; not on a render node).
    LWColorActivateFunc* colorPicker = nullptr;
    LWFileActivateFuncs* fileActivate = nullptr; // "File Request 2"
    LWFileReqFuncs* fileRequest = nullptr;       // "File Request"
    LWFileTypeFuncs* fileType = nullptr;
    LWPanelFuncs* panelFuncs = nullptr;
    LWPreviewFuncs* previewFuncs = nullptr;
    LWRasterFuncs* rasterFuncs = nullptr;
    LWShelfFuncs* shelfFuncs = nullptr;
    LWSurfEdFuncs* surfEdFuncs = nullptr;
    LWTxtrEdFuncs* txtrEdFuncs = nullptr;
    LWXPanelFuncs* xpanelFuncs = nullptr;

    // Transient scene services, fetched at every create and newTime. In the modeler `compInfo` and
    // `timeInfo` point at module-owned zero records and the others stay null.
    LWBackdropInfo* backdropInfo = nullptr;
    LWCompInfo* compInfo = nullptr;
    LWFogInfo* fogInfo = nullptr;
    LWSceneInfo* sceneInfo = nullptr;
    LWTimeInfo* timeInfo = nullptr;
    LWInterfaceInfo* interfaceInfo = nullptr; // null on a render node

    // Instance set (acquired; not in the modeler).
    LWBoneInfo* boneInfo = nullptr;
    LWCameraInfo* cameraInfo = nullptr;
    LWGlobalPool* globalPool = nullptr;
    LWItemInfo* itemInfo = nullptr;
    LWLightInfo* lightInfo = nullptr;
    LWObjectInfo* objectInfo = nullptr;
    LWObjectInfo5* objectInfo5 = nullptr; // optional: null when the host has none
    LWPSysFuncs* psysFuncs = nullptr;
    LWCommandFunc* commandFunc = nullptr; // null on a render node

    // Users of the module set and of the instance set.
    int moduleServiceUsers = 0;
    int sceneServiceUsers = 0;
};

// The module-wide slots.
extern HostServices hostServices;

// The module set. Null on success, else the fixed failure text of the first missing service.
LWError getCallbacks();
// Module set, then (unless in the modeler) the transient scene services and the instance set.
LWError acquireInstanceServices();
// Releases one user of each set; the last user releases the acquired services in acquisition
// order. Called by every destroy, also for a null instance.
void releaseInstanceServices();
// The transient scene services again, for the newTime dispatcher (no modeler branch).
LWError acquireFrameServices();

// Forgets every slot, count and acquisition without calling the host: a fresh module state for
// test programs that stand in for several hosts one after the other.
void resetHostServices();

} // namespace varnix
