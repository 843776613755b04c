// Points the module's service slots at the reference host's tables, as an activation would, for
// tests that read scenes through the host (the caller owns the ServiceHost and calls
// resetHostServices() when done).
#pragma once

#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host/lwtxtr.h"
#include "framework/host_services.h"
#include "refhost/services/service_host.h"

namespace varnix::test {

inline void bindReferenceHostServices() {
    GlobalFunc* global = refhost::ServiceHost::globalFunc();
    hostServices.objectInfo = static_cast<LWObjectInfo*>(global(LWOBJECTINFO_GLOBAL, 0));
    hostServices.itemInfo = static_cast<LWItemInfo*>(global(LWITEMINFO_GLOBAL, 0));
    hostServices.sceneInfo = static_cast<LWSceneInfo*>(global(LWSCENEINFO_GLOBAL, 0));
    hostServices.timeInfo = static_cast<LWTimeInfo*>(global(LWTIMEINFO_GLOBAL, 0));
    hostServices.surfaceFuncs = static_cast<LWSurfaceFuncs*>(global(LWSURFACEFUNCS_GLOBAL, 0));
    hostServices.textureFuncs = static_cast<LWTextureFuncs*>(global(LWTEXTUREFUNCS_GLOBAL, 0));
}

} // namespace varnix::test
