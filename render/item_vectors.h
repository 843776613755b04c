// An item's position or axis at a time, read through the host's item info: the camera and the
// lights are both read this way once per pass.
#pragma once

#include "framework/host/lwrender.h"
#include "vecmath/vec3.h"

namespace varnix {

// `which` is a vector parameter (LWIP_W_POSITION, LWIP_RIGHT, LWIP_UP, LWIP_FORWARD, ...).
inline Vec3 itemVector(const LWItemInfo& items, LWItemID item, LWItemParam which, LWTime time) {
    double v[3] = {0, 0, 0};
    items.param(item, which, time, v);
    return fromArray(v);
}

} // namespace varnix
