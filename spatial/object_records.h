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

// Addressed by pointer from rays, paths and hits. Its alignment (that of its pointers, checked
// below) keeps the two low address bits free, which the compact polygon encoding uses as a tag.
struct PolygonRecord {
    VertexRecord* vertices = nullptr; // corners in the host's order, owned by the geometry
    std::int32_t vertexCount = 0;
    LWPolID id = nullptr;          // the host's polygon id
    LWSurfaceID surface = nullptr; // the polygon's surface
    // The surface's "Sidedness" and "SmoothingAngle" at load time, kept with the polygon so that
    // the per-ray polygon step never calls the host.
    bool doubleSided = false; // "Sidedness" is 3: back sides are hit too
    bool smoothed = true;     // "SmoothingAngle" is not 0
};
static_assert(alignof(PolygonRecord) >= 4, "the compact polygon tag needs two free address bits");

} // namespace varnix
