// Scene information: items and their motion, objects, the scene's render settings, camera, time,
// bones, compositing and interface state.
//
// Item, object, camera and bone functions may be called from render threads concurrently; they
// only read the scene. Scene, time, compositing and interface records are plain data that the
// host refreshes: fetch them again (transient) at every newTime.
#pragma once

#include <cstdint>

#include "framework/host/lwtypes.h"

extern "C" {

#define LWITEMINFO_GLOBAL "LW Item Info 3"
#define LWOBJECTINFO_GLOBAL "LW Object Info 4"
#define LWOBJECTINFO5_GLOBAL "LW Object Info 5"
#define LWSCENEINFO_GLOBAL "LW Scene Info 3"
#define LWCAMERAINFO_GLOBAL "LW Camera Info 2"
#define LWTIMEINFO_GLOBAL "LW Time Info"
#define LWBONEINFO_GLOBAL "LW Bone Info 3"
#define LWCOMPINFO_GLOBAL "LW Compositing Info"
#define LWINTERFACEINFO_GLOBAL "LW Interface Info 3"

// ---- Items ("LW Item Info 3") ---------------------------------------------------------------

typedef int LWItemType;
#define LWI_OBJECT 0
#define LWI_LIGHT 1
#define LWI_CAMERA 2
#define LWI_BONE 3

// Item parameters read with `param`; values are our numbering. Local values are relative to the
// parent; W_ values are in world space at the given time.
typedef int LWItemParam;
#define LWIP_POSITION 1 // position relative to the parent
#define LWIP_RIGHT 2    // world +X axis of the item (includes scale)
#define LWIP_UP 3       // world +Y axis
#define LWIP_FORWARD 4  // world +Z axis
#define LWIP_ROTATION 5 // heading, pitch, bank, radians
#define LWIP_SCALE 6
#define LWIP_PIVOT 7      // pivot point, item space
#define LWIP_W_POSITION 8 // world position
#define LWIP_W_RIGHT 9
#define LWIP_W_UP 10
#define LWIP_W_FORWARD 11
#define LWIP_PIVOT_ROT 12

// Pseudo-lights handed to a ray function's illuminate: the indirect light that radiosity and
// caustics bring to a point. Their values are the host's fixed item numbers.
#define LWITEM_RADIOSITY_NUMBER 0x21000000u
#define LWITEM_CAUSTICS_NUMBER 0x22000000u
#define LWITEM_RADIOSITY ((LWItemID)(std::uintptr_t)LWITEM_RADIOSITY_NUMBER)
#define LWITEM_CAUSTICS ((LWItemID)(std::uintptr_t)LWITEM_CAUSTICS_NUMBER)

// Item flags (`flags`). Bit 0 (the item is on; for lights, the light shines) is fixed by the
// host; the rest are our numbering.
#define LWITEMF_ACTIVE (1u << 0)
#define LWITEMF_UNAFFECT_BY_IK (1u << 1)
#define LWITEMF_FULLTIME_IK (1u << 2)
#define LWITEMF_GOAL_ORIENT (1u << 3)
#define LWITEMF_REACH_GOAL (1u << 4)

// Server flags (`serverFlags`): bit 0 is fixed by the host.
#define LWSRVF_DISABLED (1u << 0)
#define LWSRVF_HIDDEN (1u << 1)

// Motion controllers (`controller`); our numbering.
#define LWMOTCTL_KEYFRAMES 0
#define LWMOTCTL_TARGETING 1
#define LWMOTCTL_ALIGN_TO_PATH 2
#define LWMOTCTL_IK 3

// Every list walk ends at LWITEM_NULL.
typedef struct st_LWItemInfo {
    // First item of a type; for LWI_BONE, the first bone of the object `boneObject`.
    LWItemID (*first)(LWItemType type, LWItemID boneObject);
    LWItemID (*next)(LWItemID item); // next item of the same type
    LWItemID (*firstChild)(LWItemID parent);
    LWItemID (*nextChild)(LWItemID parent, LWItemID prevChild);
    LWItemID (*parent)(LWItemID item);
    LWItemID (*target)(LWItemID item);
    LWItemID (*goal)(LWItemID item);
    LWItemType (*type)(LWItemID item);
    const char* (*name)(LWItemID item); // display name, e.g. "Cube (2)" or "Rock:Layer2"
    void (*param)(LWItemID item, LWItemParam param, LWTime time, LWDVector vector);
    // Limits of a rotation/position/scale parameter; returns which axes are limited (bits 0-2).
    unsigned int (*limits)(LWItemID item, LWItemParam param, LWDVector min, LWDVector max);
    // Item tags: 1-based index; null past the last.
    const char* (*getTag)(LWItemID item, int index);
    void (*setTag)(LWItemID item, int index, const char* tag);
    LWChanGroupID (*chanGroup)(LWItemID item);
    // Servers of a class attached to an item (LWITEM_NULL: the scene's own servers, e.g.
    // volumetric and pixel filter handlers). 1-based index; the server name, null past the last.
    const char* (*server)(LWItemID item, const char* serverClass, int index);
    unsigned int (*serverFlags)(LWItemID item, const char* serverClass, int index); // LWSRVF_*
    // Motion controller of each axis of a parameter (LWMOTCTL_*).
    void (*controller)(LWItemID item, LWItemParam param, int type[3]);
    unsigned int (*flags)(LWItemID item); // LWITEMF_*
    // Time at which the item's motion is evaluated when asked for `time` (time remapping).
    LWTime (*lookup)(LWItemID item, int index, LWTime time);
    // Item with the given display name and type, or LWITEM_NULL.
    LWItemID (*findByName)(const char* name, LWItemType type);
} LWItemInfo;

// ---- Objects ("LW Object Info 4", "LW Object Info 5") ----------------------------------------

// Shadow options (`shadowOpts`); fixed by the host.
#define LWOSHAD_SELF (1u << 0)
#define LWOSHAD_CAST (1u << 1)
#define LWOSHAD_RECEIVE (1u << 2)

// Object flags (`flags`). LWOBJF_MATTE (bit 5) is fixed by the host; the rest are our numbering.
#define LWOBJF_UNSEEN_BY_CAMERA (1u << 0)
#define LWOBJF_UNSEEN_BY_RAYS (1u << 1)
#define LWOBJF_UNAFFECT_BY_FOG (1u << 2)
#define LWOBJF_MORPH_MTSE (1u << 3)
#define LWOBJF_MORPH_SURFACES (1u << 4)
#define LWOBJF_MATTE (1u << 5)
#define LWOBJF_UNSEEN_BY_ALPHA (1u << 6)
#define LWOBJF_ALPHA_CONSTANT_BLACK (1u << 7)
#define LWOBJF_DISTANCE_DISSOLVE (1u << 8)

// Edge options (`edgeOpts`); our numbering.
#define LWEDGEF_SILHOUETTE (1u << 0)
#define LWEDGEF_UNSHARED (1u << 1)
#define LWEDGEF_CREASE (1u << 2)
#define LWEDGEF_SURFACE (1u << 3)

// Object functions of version 4. Version 5 extends this record (LWObjectInfo5), so a host may
// hand the same table for both names.
typedef struct st_LWObjectInfo {
    const char* (*filename)(LWItemID object);
    int (*numPoints)(LWItemID object);
    int (*numPolygons)(LWItemID object);
    unsigned int (*shadowOpts)(LWItemID object); // LWOSHAD_*
    double (*dissolve)(LWItemID object, LWTime time);
    // A mesh record owned by the caller (see lwmeshes.h), or null when the object has no mesh.
    // `frozen` 0: the object's own mesh (points at rest, pntOtherPos after deformation);
    // nonzero: the mesh as rendered at the current time (subdivided, deformed, in world space).
    LWMeshInfoID (*meshInfo)(LWItemID object, int frozen);
    unsigned int (*flags)(LWItemID object); // LWOBJF_*
    double (*fog)(LWItemID object, LWTime time);
    LWTextureID (*dispMap)(LWItemID object);
    LWTextureID (*clipMap)(LWItemID object); // null when the object has none
    void (*patchLevel)(LWItemID object, int* display, int* render);
    void (*metaball)(LWItemID object, double* resolution, double* tolerance);
    LWItemID (*boneSource)(LWItemID object);
    LWItemID (*morphTarget)(LWItemID object);
    double (*morphAmount)(LWItemID object, LWTime time);
    unsigned int (*edgeOpts)(LWItemID object); // LWEDGEF_*
    void (*edgeColor)(LWItemID object, LWTime time, LWDVector color);
    int (*subdivOrder)(LWItemID object);
    double (*polygonSize)(LWItemID object, LWTime time);
    // Nonzero when `object` is excluded from the light `light` (a light item, or LWITEM_RADIOSITY
    // or LWITEM_CAUSTICS).
    int (*excluded)(LWItemID object, LWItemID light);
} LWObjectInfo;

typedef struct st_LWObjectInfo5 {
    LWObjectInfo base; // the version 4 functions, same layout
    // Colour a matte object shows (LWOBJF_MATTE), 0..1 per channel.
    void (*matteColor)(LWItemID object, LWTime time, LWDVector color);
    double (*thickness)(LWItemID object, LWTime time, int type);
    double (*edgeZScale)(LWItemID object, LWTime time);
} LWObjectInfo5;

// ---- Scene ("LW Scene Info 3") -----------------------------------------------------------------

// Render types (`renderType`); our numbering.
#define LWRTYPE_WIRE 0
#define LWRTYPE_QUICK 1
#define LWRTYPE_REALISTIC 2

// Render options (`renderOpts`). Bits 0, 1, 2 and 6 are fixed by the host; the rest are ours.
#define LWROPT_SHADOWTRACE (1 << 0)
#define LWROPT_REFLECTTRACE (1 << 1)
#define LWROPT_REFRACTTRACE (1 << 2)
#define LWROPT_FIELDS (1 << 3)
#define LWROPT_EVENFIELDS (1 << 4)
#define LWROPT_MOTIONBLUR (1 << 5)
#define LWROPT_DEPTHOFFIELD (1 << 6)
#define LWROPT_LIMITEDREGION (1 << 7)
#define LWROPT_PARTICLEBLUR (1 << 8)
#define LWROPT_ENHANCEDAA (1 << 9)
#define LWROPT_SAVEANIM (1 << 10)
#define LWROPT_SAVERGB (1 << 11)
#define LWROPT_SAVEALPHA (1 << 12)
#define LWROPT_ZBUFFERAA (1 << 13)
#define LWROPT_RTTRANSPARENCY (1 << 14)
#define LWROPT_RADIOSITY (1 << 15)
#define LWROPT_CAUSTICS (1 << 16)
#define LWROPT_OCCLUSION (1 << 17)
#define LWROPT_RENDERLINES (1 << 18)
#define LWROPT_UNPREMULTIPLIEDALPHA (1 << 19)

typedef struct st_LWSceneInfo {
    const char* name;     // scene name
    const char* filename; // scene file, null before it was saved
    int numPoints;        // of all objects
    int numPolygons;
    int renderType; // LWRTYPE_*
    int renderOpts; // LWROPT_*
    LWFrame frameStart;
    LWFrame frameEnd;
    LWFrame frameStep;
    double framesPerSecond;
    int frameWidth; // rendered image size in pixels
    int frameHeight;
    double pixelAspect; // pixel width / height
    int minSamplesPerPixel;
    int maxSamplesPerPixel; // antialiasing passes per frame, 1 .. 35
    int limitedRegion[4];   // x0, y0, x1, y1 in pixels, when LWROPT_LIMITEDREGION
    int recursionDepth;     // maximum ray-tracing depth
    LWItemID (*renderCamera)(LWTime time);
    int numThreads;
    const char* animFilename;
    const char* RGBPrefix;
    const char* alphaPrefix;
    int antialiasing;
    int enhancedAA;
    int adaptiveSampling;
    float adaptiveThreshold;
    int filter;
    int dblSidedAreaLights;
    int loadInProgress; // nonzero while the host loads a scene
} LWSceneInfo;

// ---- Camera ("LW Camera Info 2") ---------------------------------------------------------------

// Camera flags (`flags`); our numbering.
#define LWCAMF_STEREO (1u << 0)
#define LWCAMF_LIMITED_REGION (1u << 1)
#define LWCAMF_MASK (1u << 2)
#define LWCAMF_DOF (1u << 3)
#define LWCAMF_PARTICLE_BLUR (1u << 4)
#define LWCAMF_LR_NOBORDERS (1u << 5)
#define LWCAMF_FIELD (1u << 6)
#define LWCAMF_USECAMTYPE (1u << 7)

// Motion blur modes (`motionBlur`); our numbering.
#define LWCAMMB_OFF 0
#define LWCAMMB_NORMAL 1
#define LWCAMMB_DITHERED 2

typedef struct st_LWCameraInfo {
    double (*zoomFactor)(LWItemID camera, LWTime time);    // focal length / half film height
    double (*focalLength)(LWItemID camera, LWTime time);   // millimetres
    double (*focalDistance)(LWItemID camera, LWTime time); // metres, for depth of field
    double (*fStop)(LWItemID camera, LWTime time);
    double (*blurLength)(LWItemID camera, LWTime time); // motion blur, fraction of a frame
    void (*fovAngles)(LWItemID camera, LWTime time, double* hfov, double* vfov); // radians
    unsigned int (*flags)(LWItemID camera);                                      // LWCAMF_*
    void (*resolution)(LWItemID camera, int* width, int* height);                // pixels
    double (*pixelAspect)(LWItemID camera, LWTime time);
    double (*separation)(LWItemID camera, LWTime time); // stereo eye distance
    void (*regionLimits)(LWItemID camera, int* x0, int* y0, int* x1, int* y1);
    void (*maskLimits)(LWItemID camera, int* x0, int* y0, int* x1, int* y1);
    void (*maskColor)(LWItemID camera, LWDVector color);
    unsigned int (*motionBlur)(LWItemID camera); // LWCAMMB_*
    unsigned int (*fieldRendering)(LWItemID camera);
    int (*dof)(LWItemID camera); // nonzero when depth of field is on for this camera
    int (*usingGlobalResolution)(LWItemID camera);
    int (*usingGlobalBlur)(LWItemID camera);
    int (*usingGlobalMask)(LWItemID camera);
} LWCameraInfo;

// ---- Time ("LW Time Info") ---------------------------------------------------------------------

// Plain data; all zero in the modeler (time 0, frame 0).
typedef struct st_LWTimeInfo {
    LWTime time; // seconds
    LWFrame frame;
} LWTimeInfo;

// ---- Bones ("LW Bone Info 3") ------------------------------------------------------------------

#define LWBONEF_ACTIVE (1u << 0) // our numbering
#define LWBONEF_LIMITED_RANGE (1u << 1)
#define LWBONEF_SCALE_STRENGTH (1u << 2)
#define LWBONEF_WEIGHT_MAP_ONLY (1u << 3)

typedef struct st_LWBoneInfo {
    unsigned int (*flags)(LWItemID bone); // LWBONEF_*
    void (*restParam)(LWItemID bone, LWItemParam param, LWDVector vector);
    double (*restLength)(LWItemID bone);
    void (*limits)(LWItemID bone, double* inner, double* outer);
    const char* (*weightMap)(LWItemID bone); // null when none
    double (*strength)(LWItemID bone);
    int (*falloff)(LWItemID bone);
} LWBoneInfo;

// ---- Compositing ("LW Compositing Info") -------------------------------------------------------

// Plain data; all null in the modeler (no images).
typedef struct st_LWCompInfo {
    LWImageID bg;      // background image
    LWImageID fg;      // foreground image
    LWImageID fgAlpha; // foreground alpha image
} LWCompInfo;

// ---- Interface ("LW Interface Info 3") ---------------------------------------------------------

typedef struct st_LWInterfaceInfo {
    LWTime curTime;                           // time shown in the interface
    const LWItemID* selItems;                 // selected items, ended by LWITEM_NULL
    unsigned int (*itemFlags)(LWItemID item); // LWITEMF_* display state
    LWFrame previewStart;
    LWFrame previewEnd;
    LWFrame previewStep;
    int dynaUpdate;
    void (*schemaPos)(LWItemID item, double* x, double* y);
    int (*itemVis)(LWItemID item);
    unsigned int displayFlags;
    unsigned int generalFlags;
    int boxThreshold;
    int (*itemColor)(LWItemID item);
    int alertLevel;
} LWInterfaceInfo;

} // extern "C"
