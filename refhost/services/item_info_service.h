// "LW Item Info 3" over the current host's scene.
//
// Walks follow the scene's load order; every walk ends at LWITEM_NULL, and unknown or null
// items answer LWITEM_NULL, null, 0 or the zero vector (`type` answers -1, which is no type).
// `param` answers LWIP_POSITION, LWIP_ROTATION and LWIP_SCALE (the channels), LWIP_PIVOT,
// LWIP_W_POSITION (world position of the pivot) and LWIP_RIGHT/UP/FORWARD (the world matrix
// columns, scale included) at any time; LWIP_PIVOT_ROT is zero (the model has no pivot
// rotation), and the other parameters answer the zero vector. `server` and `serverFlags` list an
// item's plug-in entries of a class, 1-based; on the null item, the scene's own entries. The
// model has no bones, targets, goals, tags, limits or time remapping.
//
// Threading: reads only; safe on render threads while the scene and host stay unchanged.
#pragma once

#include "framework/host/lwrender.h"

namespace refhost {

const LWItemInfo* itemInfoTable();

} // namespace refhost
