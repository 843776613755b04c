// The mesh records of a cached object geometry that rays and hits point at: points, polygon
// corners and polygons. Filled by the object geometry cache; read-only while rendering.
#pragma once

#include "framework/host/lwtypes.h"

#include <cstdint>

namespace varnix {

struct PointRecord {
    float position[3];     // current position (the host's pntOtherPos)
    float basePosition[3]; // undeformed position (pntBasePos)
    LWPntID id;            // the host's point id
};

struct VertexRecord {
    const PointRecord* point; // the corner's point, owned by the geometry
    float normal[3];          // the corner's smoothed unit normal
};

// Addressed by pointer from rays, paths and hits. Its alignment keeps the two low address bits
// free, which the compact polygon encoding uses as a tag.
struct alignas(4) PolygonRecord {
    VertexRecord* vertices = nullptr; // corners in the host's order, owned by the geometry
    std::int32_t vertexCount = 0;
    LWPolID id = nullptr;          // the host's polygon id
    LWSurfaceID surface = nullptr; // the polygon's surface
};

} // namespace varnix
