// ObjectGeometry: one object item's frozen mesh in compact arrays (points shared by pointer,
// polygons with their corners and smoothed corner normals), and how it is read from the host.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/object_records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnix {

// Built once per frame time under the renderer's lock, then read-only by every render thread.
// Polygon records point at the point array and the corner pool, so a geometry never moves its
// arrays once built.
struct ObjectGeometry {
    LWItemID item = LWITEM_NULL;
    // Columns: the item's right, up and forward vectors at load time.
    double objectToWorld[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double worldToObject[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::unique_ptr<PointRecord[]> points;
    std::int32_t pointCount = 0;
    std::unique_ptr<PolygonRecord[]> polygons; // in the host's scan order
    std::int32_t polygonCount = 0;
    std::unique_ptr<VertexRecord[]> corners; // every polygon's corners, back to back
    bool polygonsBuilt = false;
};

// What the load reads of a polygon's surface, once per surface.
struct SurfaceShape {
    double smoothingAngle = 0.0; // radians; 0 switches smoothing off
    bool doubleSided = false;    // "Sidedness" is 3
};

// A mesh as plain arrays: the form both the host reader and synthetic meshes hand to the build.
struct MeshArrays {
    std::vector<PointRecord> points; // positions, base positions and ids
    // Per polygon: its corners as indices into `points`, its host id and its surface.
    std::vector<std::vector<std::int32_t>> corners;
    std::vector<LWPolID> polygonIds;
    std::vector<LWSurfaceID> surfaces;
};

// Fills `geometry` (points, polygons, corner normals; the transforms are left alone) from `mesh`.
// `shape` is asked once per distinct surface. Corner normals: the face normal plus the face
// normals of the other polygons at the corner's point that lie strictly within the surface's
// smoothing angle of it, normalised. Throws std::out_of_range for a corner index outside the
// points; allocation failure throws std::bad_alloc.
void buildObjectGeometry(ObjectGeometry& geometry, const MeshArrays& mesh,
                         const std::function<SurfaceShape(LWSurfaceID)>& shape);

// The object name under which an item's surfaces are looked up: the item name without a trailing
// clone number " (n)" and then without a trailing ":Layer<digits>" (digits from index 7 on).
std::string surfaceObjectName(const std::string& itemName);

// Reads `item`'s frozen mesh, surfaces and axes at the current time through the module's host
// service slots (object, item, surface and time information). Without a mesh the geometry stays
// empty. `geometry` must be fresh (default constructed).
void loadObjectGeometry(ObjectGeometry& geometry, LWItemID item);

// The surface of `surfaceName` for object item name `itemName`: the first surface of that name
// within the stripped object name, else the first of that name anywhere, else null.
LWSurfaceID lookupSurface(const char* surfaceName, const std::string& itemName);

} // namespace varnix
