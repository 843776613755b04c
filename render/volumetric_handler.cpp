#include "render/volumetric_handler.h"

#include "framework/host/lwhandler.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registration.h"
#include "render/render_state.h"
#include "render/surface_channels.h"
#include "render/volume_evaluation.h"

namespace varnix {

VolumetricHandler::VolumetricHandler(void* context) : LWPVolumetric(context) {
    justCastShadows = 0;
    registry_.addChunk("SHAD", &justCastShadows, ChunkKind::integer);
    forgetSets();
}

VolumetricHandler::~VolumetricHandler() {
    forgetSets();
}

void VolumetricHandler::cleanup() {
    forgetSets();
    pass_.reset();
}

LWError VolumetricHandler::newTime(LWFrame, LWTime time) {
    {
        LWPMutexGuard guard(&renderMutex);
        if (!(time == setsTime)) { // also true for a NaN time
            releaseSets();
            setsTime = time;
        }
    }
    buildSets();
    forgetSurfaceChannels();
    pass_ = PassFacts::read();
    return nullptr;
}

void VolumetricHandler::changeID(const LWItemID*) {
    cleanup();
}

double VolumetricHandler::evaluate(LWVolumeAccess* access) {
    if (pass_) return evaluateVolume(*access, currentInstanceSets(), *pass_);
    return evaluateVolume(*access, currentInstanceSets());
}

namespace {

int activateVolumetric(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateHandler<VolumetricHandler>(version, global, local);
}

VARNIX_REGISTER_SERVERS(VARNIX_ORDER_VOLUMETRIC)
volumetricServer(LWVOLUMETRIC_HCLASS, activateVolumetric);

} // namespace
} // namespace varnix
