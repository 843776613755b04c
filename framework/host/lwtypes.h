// Basic types shared by every record of the host interface: handles, vectors, time and errors.
//
// Our own declarations of the host's plug-in interface. Every handle is opaque and pointer-sized;
// the host decides what it points to. Item IDs in particular carry the host's numeric item number
// (objects 0x10000000 + n, lights 0x20000000 + n, cameras 0x30000000 + n, the null item 0), which
// is what scene files store as a 32-bit value.
#pragma once

#include <cstdint>

extern "C" {

typedef struct st_LWItem* LWItemID;          // scene item; LWITEM_NULL is the null item
typedef struct st_LWPoint* LWPntID;          // mesh point
typedef struct st_LWPolygon* LWPolID;        // mesh polygon
typedef struct st_LWVMap* LWVMapID;          // vertex map of a mesh
typedef struct st_LWSurface* LWSurfaceID;    // surface
typedef struct st_LWTexture* LWTextureID;    // texture of a surface channel
typedef struct st_LWImage* LWImageID;        // image of the image list
typedef struct st_LWEnvelope* LWEnvelopeID;  // animation envelope
typedef struct st_LWChannel* LWChannelID;    // animation channel
typedef struct st_LWChanGroup* LWChanGroupID;
typedef struct st_LWVParm* LWVParmID;        // variant parameter
typedef struct st_LWMutex* LWMutexID;        // mutex of the multithreading service
typedef struct st_LWPSys* LWPSysID;          // particle system
typedef struct st_LWPanel* LWPanelID;        // classic panel
typedef struct st_LWControl* LWControlID;    // classic panel control
typedef struct st_LWRaster* LWRasterID;      // raster of the raster services
typedef struct st_LWXPanel* LWXPanelID;      // XPanel
typedef struct st_LWFile* LWFileID;          // file of the file I/O service
typedef struct st_LWMeshInfo LWMeshInfo;     // mesh access record (lwmeshes.h)
typedef LWMeshInfo* LWMeshInfoID;

#define LWITEM_NULL ((LWItemID)0)

typedef int LWFrame;           // frame number
typedef double LWTime;         // time in seconds
typedef float LWFVector[3];    // single-precision vector
typedef double LWDVector[3];   // double-precision vector
typedef float LWFMatrix3[3][3];
typedef float LWFMatrix4[4][4];
typedef double LWDMatrix3[3][3];
typedef double LWDMatrix4[4][4];
typedef unsigned int LWID;     // four-character ID, first character in the most significant byte
typedef const char* LWError;   // null on success, else a fixed error text
typedef unsigned int LWCommandCode;

#define LWID_(a, b, c, d) \
    ((((unsigned int)(a)) << 24) | (((unsigned int)(b)) << 16) | (((unsigned int)(c)) << 8) | ((unsigned int)(d)))

// The host's global function: returns the service table named `serviceName`, or null when the
// host offers none. `useMode` is one of GFUSE_*.
typedef void* GlobalFunc(const char* serviceName, int useMode);

#define GFUSE_TRANSIENT 0  // use now, no reference kept
#define GFUSE_ACQUIRE 1    // keep until released
#define GFUSE_RELEASE 2    // release an acquired service

}  // extern "C"
