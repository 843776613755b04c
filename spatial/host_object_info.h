// The object questions of the hit filters and object queries (shadow options, light exclusion,
// clip map), answered by the host's object info service through the module's service slots.
#pragma once

#include "spatial/hit_filters.h"

namespace varnix {

// Reads `hostServices.objectInfo` at every call; without the service an object has no shadow
// options, is excluded from no light and has no clip map. Stateless; safe from render threads.
class HostObjectInfo final : public ObjectHostInfo {
public:
    int shadowOptions(LWItemID object) const override;
    bool excluded(LWItemID object, LWItemID light) const override;
    LWTextureID clipMap(LWItemID object) const override;
};

// The module's one instance, which the render path's queries keep a reference to.
const ObjectHostInfo& hostObjectInfo();

} // namespace varnix
