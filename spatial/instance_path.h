// InstancePath: which instance levels, object and polygon a ray leaves or a hit lies on.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/hard_stack.h"

#include <cstdint>

namespace varnix {

struct PolygonRecord;

// One level's id on a path: an instance's source id, or an id pushed by a surface emitter level.
// Pointer-sized, since ids are made from host handles and object addresses, which a 64-bit host
// does not fit into 32 bits (truncation would make distinct levels equal).
using PathId = std::uintptr_t;

// `object` of a path that belongs to no object: the ray starts at the camera or a light.
inline const LWItemID noObjectPath = reinterpret_cast<LWItemID>(~std::uintptr_t{0});

struct InstancePath {
    // Ids of the levels entered, outermost first; at most hardStackCapacity of them.
    HardStack<PathId> ids;
    // The object item of the geometry; noObjectPath (-1) for a ray from no object, LWITEM_NULL (0)
    // when no object was recorded.
    LWItemID object = LWITEM_NULL;
    // The polygon the ray leaves or that was hit, or null. Not owned.
    const PolygonRecord* polygon = nullptr;
};

} // namespace varnix
