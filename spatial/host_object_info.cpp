#include "spatial/host_object_info.h"

#include "framework/host/lwrender.h"
#include "framework/host_services.h"

namespace varnix {

int HostObjectInfo::shadowOptions(LWItemID object) const {
    const LWObjectInfo* info = hostServices.objectInfo;
    return info && info->shadowOpts ? static_cast<int>(info->shadowOpts(object)) : 0;
}

bool HostObjectInfo::excluded(LWItemID object, LWItemID light) const {
    const LWObjectInfo* info = hostServices.objectInfo;
    return info && info->excluded && info->excluded(object, light) != 0;
}

LWTextureID HostObjectInfo::clipMap(LWItemID object) const {
    const LWObjectInfo* info = hostServices.objectInfo;
    return info && info->clipMap ? info->clipMap(object) : nullptr;
}

const ObjectHostInfo& hostObjectInfo() {
    static const HostObjectInfo info;
    return info;
}

} // namespace varnix
