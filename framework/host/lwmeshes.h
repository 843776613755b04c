// Mesh access: the points, polygons, polygon tags and vertex maps of an object's mesh.
//
// A mesh record comes from LWObjectInfo meshInfo(item, frozen) and is owned by the caller: call
// its `destroy` when done (a null `destroy` means the host keeps it). Point and polygon IDs are
// opaque host handles, pointer-sized, valid while the mesh record lives. Every function takes
// the record itself as its first argument. Safe to read from several threads at once as long as
// no thread selects a different vertex map on the same record.
#pragma once

#include "framework/host/lwtypes.h"

extern "C" {

// Scan callbacks: called once per point or polygon; a nonzero result stops the scan and is
// returned by scanPoints/scanPolys (0 when the whole mesh was scanned).
typedef int LWPntScanFunc(void* data, LWPntID point);
typedef int LWPolScanFunc(void* data, LWPolID polygon);

struct st_LWMeshInfo {
    void* priv; // host's own data
    void (*destroy)(LWMeshInfoID mesh);

    int (*numPoints)(LWMeshInfoID mesh);
    int (*numPolygons)(LWMeshInfoID mesh);
    int (*scanPoints)(LWMeshInfoID mesh, LWPntScanFunc* func, void* data);
    int (*scanPolys)(LWMeshInfoID mesh, LWPolScanFunc* func, void* data);

    // Rest position (undeformed, object space) and final position (after deformation, morphs
    // and motion: world space for a frozen mesh).
    void (*pntBasePos)(LWMeshInfoID mesh, LWPntID point, LWFVector pos);
    void (*pntOtherPos)(LWMeshInfoID mesh, LWPntID point, LWFVector pos);

    // Vertex maps: look a map up by type (LWVMAP_*) and name (null if absent), select it for
    // the value reads below (returns its dimension), then read values of the selected map.
    LWVMapID (*pntVLookup)(LWMeshInfoID mesh, LWID type, const char* name);
    int (*pntVSelect)(LWMeshInfoID mesh, LWVMapID vmap);
    // Continuous value of a point: fills `vector` (dimension floats); nonzero when it has one.
    int (*pntVGet)(LWMeshInfoID mesh, LWPntID point, float* vector);

    LWID (*polType)(LWMeshInfoID mesh, LWPolID polygon);                  // LWPOLTYPE_*
    int (*polSize)(LWMeshInfoID mesh, LWPolID polygon);                   // number of corners
    LWPntID (*polVertex)(LWMeshInfoID mesh, LWPolID polygon, int corner); // corner 0 .. size-1
    // Text of a polygon tag (LWPTAG_*), e.g. its surface name; null when the polygon has none.
    const char* (*polTag)(LWMeshInfoID mesh, LWPolID polygon, LWID tagType);

    // Discontinuous (per-polygon) value of a point of the selected map; nonzero when it has one.
    int (*pntVPGet)(LWMeshInfoID mesh, LWPntID point, LWPolID polygon, float* vector);
    unsigned int (*polFlags)(LWMeshInfoID mesh, LWPolID polygon); // LWPOLF_* bits

    // Reads of an explicit map, without selecting it (thread-safe).
    int (*pntVIDGet)(LWMeshInfoID mesh, LWPntID point, float* vector, LWVMapID vmap);
    int (*pntVPIDGet)(LWMeshInfoID mesh, LWPntID point, LWPolID polygon, float* vector,
                      LWVMapID vmap);
} /* LWMeshInfo, typedef in lwtypes.h */;

// Vertex map types.
#define LWVMAP_PICK LWID_('P', 'I', 'C', 'K') // point selection set
#define LWVMAP_WGHT LWID_('W', 'G', 'H', 'T') // weight, dimension 1
#define LWVMAP_MNVW LWID_('M', 'N', 'V', 'W') // subdivision weight
#define LWVMAP_TXUV LWID_('T', 'X', 'U', 'V') // texture UV, dimension 2
#define LWVMAP_MORF LWID_('M', 'O', 'R', 'F') // relative morph, dimension 3
#define LWVMAP_SPOT LWID_('S', 'P', 'O', 'T') // absolute morph, dimension 3
#define LWVMAP_RGB LWID_('R', 'G', 'B', ' ')  // colour, dimension 3
#define LWVMAP_RGBA LWID_('R', 'G', 'B', 'A') // colour with alpha, dimension 4
#define LWVMAP_NORM LWID_('N', 'O', 'R', 'M') // vertex normal, dimension 3

// Polygon types.
#define LWPOLTYPE_FACE LWID_('F', 'A', 'C', 'E')
#define LWPOLTYPE_CURV LWID_('C', 'U', 'R', 'V')
#define LWPOLTYPE_PTCH LWID_('P', 'T', 'C', 'H')
#define LWPOLTYPE_SUBD LWID_('S', 'U', 'B', 'D')
#define LWPOLTYPE_MBAL LWID_('M', 'B', 'A', 'L')
#define LWPOLTYPE_BONE LWID_('B', 'O', 'N', 'E')

// Polygon tag types.
#define LWPTAG_SURF LWID_('S', 'U', 'R', 'F') // surface name
#define LWPTAG_PART LWID_('P', 'A', 'R', 'T') // part name
#define LWPTAG_SMGP LWID_('S', 'M', 'G', 'P') // smoothing group
#define LWPTAG_COLR LWID_('C', 'O', 'L', 'R') // sketch colour

// Polygon flags (our numbering).
#define LWPOLF_SELECTED (1u << 0)
#define LWPOLF_HIDDEN (1u << 1)
#define LWPOLF_DOUBLESIDED (1u << 2)

} // extern "C"
