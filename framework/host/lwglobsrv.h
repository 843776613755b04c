// Generic host services: messages, update requests, the scene's objects and weight maps,
// mutexes, files, directories, host identification, and the non-interface services the
// module acquires but does not call.
//
// Word-valued services ("Product Info", "System ID", "Locale Info") return their 32-bit word as
// the value of the service pointer itself: (unsigned int)(uintptr_t)global(NAME, GFUSE_TRANSIENT).
#pragma once

#include <cstdint>

#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

extern "C" {

#define LWMESSAGEFUNCS_GLOBAL "Info Messages 2"
#define LWINSTUPDATE_GLOBAL "Instance Update"
#define LWSCENEOBJECTS_GLOBAL "Scene Objects 4"
#define LWMTUTILFUNCS_GLOBAL "MultiThreading Utilities"
#define LWFILEIOFUNCS_GLOBAL "File IO"
#define LWDIRINFOFUNC_GLOBAL "Directory Info"
#define LWPRODUCTINFO_GLOBAL "Product Info"
#define LWSYSTEMID_GLOBAL "System ID"
#define LWLOCALEINFO_GLOBAL "Locale Info"
#define LWGLOBALPOOL_GLOBAL "Global Memory"
#define LWCOMMANDINTERFACE_GLOBAL "LW Command Interface"
#define LWDYNACONVERTFUNC_GLOBAL "LWM: Dynamic Conversion"
#define LWDYNAREQFUNCS_GLOBAL "LWM: Dynamic Request 2"

// ---- "Info Messages 2" -------------------------------------------------------------------------

// Modal messages of two lines (the second may be null). Interface thread only.
typedef struct st_LWMessageFuncs {
    void (*info)(const char* line1, const char* line2);
    void (*error)(const char* line1, const char* line2);
    void (*warning)(const char* line1, const char* line2);
    int (*okCancel)(const char* title, const char* line1, const char* line2);    // 1 OK, 0 Cancel
    int (*yesNo)(const char* title, const char* line1, const char* line2);       // 1 yes, 0 no
    int (*yesNoCancel)(const char* title, const char* line1, const char* line2); // 2, 1, 0
    int (*yesNoAll)(const char* title, const char* line1, const char* line2);
} LWMessageFuncs;

// ---- "Instance Update" -------------------------------------------------------------------------

// Tells the host that an instance of a server class changed (redraw, re-describe, mark the
// scene modified). Returns nonzero when the host knew the instance.
typedef int LWInstUpdate(const char* serverClass, void* instance);

// ---- "Scene Objects 4" -------------------------------------------------------------------------

// The scene's objects as files (loaded meshes, by index 0 .. numObjects - 1) and the vertex
// maps of all of them.
typedef struct st_LWSceneObjects {
    int (*numObjects)(void);
    const char* (*filename)(int object);
    const char* (*userName)(int object);
    const char* (*refName)(int object);
    int (*maxPoints)(int object);
    int (*maxPolys)(int object);
    int (*numPoints)(int object);
    int (*numPolys)(int object);
    int (*numSurfaces)(int object);
    const char* (*surfaceName)(int object, int surface);
    // Vertex maps of a type (LWVMAP_*) over the whole scene, each name once, in the host's order.
    int (*numVMaps)(LWID type);
    const char* (*vmapName)(LWID type, int index); // index 0 .. numVMaps - 1; null beyond
    int (*vmapDim)(LWID type, int index);
    LWID (*vmapType)(int index); // type of the index-th map of any type (0 beyond)
    int (*numLayers)(int object);
    int (*layerExists)(int object, int layer);
    void (*pivotPoint)(int object, int layer, LWFVector pivot);
    LWMeshInfoID (*layerMesh)(int object, int layer); // owned by the caller
    const char* (*layerName)(int object, int layer);
    int (*layerVis)(int object, int layer);
} LWSceneObjects;

// ---- "MultiThreading Utilities" ----------------------------------------------------------------

#define LWMT_MUTEX_COUNT 128 // mutex indexes 0 .. LWMT_MUTEX_COUNT - 1 per mutex group (ours)

// A mutex group: a set of recursive mutexes addressed by index. Callable from any thread.
typedef struct st_LWMTUtilFuncs {
    LWMutexID (*create)(void); // null when the host cannot make one
    void (*destroy)(LWMutexID mutex);
    int (*lock)(LWMutexID mutex, int index); // blocks; nonzero on success
    int (*unlock)(LWMutexID mutex, int index);
} LWMTUtilFuncs;

// ---- "File IO" ---------------------------------------------------------------------------------

// Opens a file as a load or save state, so that a handler's own load and save write to it the
// way they write to a scene (LWIO_SCENE) or an object file (LWIO_OBJECT). Open returns null when
// the file cannot be opened; close releases the state and, for saving, completes the file.
typedef struct st_LWFileIOFuncs {
    LWLoadState* (*openLoad)(const char* name, int ioMode);
    void (*closeLoad)(LWLoadState* state);
    LWSaveState* (*openSave)(const char* name, int ioMode);
    void (*closeSave)(LWSaveState* state);
} LWFileIOFuncs;

// ---- "Directory Info" --------------------------------------------------------------------------

// Directory of a kind (LWDIR_*), without a trailing separator; null for an unknown kind.
typedef const char* LWDirInfoFunc(const char* kind);

#define LWDIR_TEMP "Temp"
#define LWDIR_CONTENT "Content"
#define LWDIR_SETTINGS "Settings"
#define LWDIR_INSTALL "Install"
#define LWDIR_PLUGINS "Plugins"
#define LWDIR_IMAGES "Images"
#define LWDIR_SCENES "Scenes"
#define LWDIR_OBJECTS "Objects"

// ---- "Product Info", "System ID", "Locale Info" words ------------------------------------------

#define LWINF_PRODUCT 0x0000000Fu
#define LWINF_BUILD 0x0000FFF0u
#define LWINF_MINOR 0x000F0000u
#define LWINF_MAJOR 0x00F00000u
#define LWINF_GETPRODUCT(v) ((v)&LWINF_PRODUCT)
#define LWINF_GETBUILD(v) (((v) >> 4) & 0xFFFu)
#define LWINF_GETMINOR(v) (((v) >> 16) & 0xFu)
#define LWINF_GETMAJOR(v) (((v) >> 20) & 0xFu)
#define LWINF_PRODLWAV 1u // products; our numbering
#define LWINF_PRODINSP3D 2u
#define LWINF_PRODOTHER 4u

#define LWSYS_TYPEBITS 0xF0000000u
#define LWSYS_SERIALBITS 0x0FFFFFFFu
#define LWSYS_LAYOUT 0x00000000u
#define LWSYS_MODELER 0x10000000u
#define LWSYS_SCREAMERNET 0x20000000u // render node, no user interface
#define LWSYS_OTHER 0x30000000u

#define LWLOC_LANGID 0x0000FFFFu // language of the host's texts (ours: Windows language IDs)
#define LWLOC_GETLANGID(w) ((w)&LWLOC_LANGID)
#define LWLOC_ENGLISH 0x0409u

// ---- "Global Memory" ---------------------------------------------------------------------------

typedef struct st_LWMemChunk* LWMemChunk; // a named block shared by all modules

typedef struct st_LWGlobalPool {
    LWMemChunk (*first)(void);
    LWMemChunk (*next)(LWMemChunk chunk);
    const char* (*ID)(LWMemChunk chunk);
    int (*size)(LWMemChunk chunk);
    LWMemChunk (*find)(const char* id);
    LWMemChunk (*create)(const char* id, int size); // zero-filled, lives until the host quits
} LWGlobalPool;

// ---- "LW Command Interface" --------------------------------------------------------------------

// Runs one command line of the host's command language; nonzero on success.
typedef int LWCommandFunc(const char* command);

// ---- Acquired but not called: minimal tables ---------------------------------------------------

// "LWM: Dynamic Conversion": converts a value between the host's dynamic value types.
typedef struct st_DynaValue DynaValue; // opaque here
typedef int DynaConvertFunc(const DynaValue* from, DynaValue* to, const void* hint);

// "LWM: Dynamic Request 2": the host's requester panels built from control lists.
typedef struct st_DynaReqFuncs {
    void* (*create)(const char* title);
    void (*destroy)(void* requester);
    int (*post)(void* requester);
} DynaReqFuncs;

// The user-interface services acquired but not called ("Color Picker", "File Request",
// "File Request 2", "File Type Pattern", "Preview Functions", "SurfaceEditor Functions",
// "Texture Editor 2", "LWShelfFuncs") are declared in lwhost.h.

} // extern "C"
