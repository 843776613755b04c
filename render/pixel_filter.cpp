#include "render/pixel_filter.h"

#include "render/pixel_evaluation.h"
#include "render/surface_channels.h"

#include "framework/host/lwhandler.h"
#include "framework/host_services.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registration.h"

namespace varnix {

LWError PixelFilter::init(int) {
    passIndex_ = -1;
    pass_.reset();
    return nullptr;
}

void PixelFilter::cleanup() {
    passIndex_ = -1;
    pass_.reset();
}

LWError PixelFilter::newTime(LWFrame, LWTime) {
    ++passIndex_;
    const LWSceneInfo* scene = hostServices.sceneInfo;
    if (scene && passIndex_ == scene->maxSamplesPerPixel) passIndex_ = 0;
    forgetSurfaceChannels();
    pass_ = PassFacts::read();
    camera_ = PixelCamera::read(passIndex_);
    return nullptr;
}

void PixelFilter::evaluate(const LWPixelAccess* access) {
    if (pass_)
        evaluatePixel(*access, *pass_, camera_, currentInstanceSets());
    else
        evaluatePixel(*access, passIndex_, currentInstanceSets());
}

namespace {

int activatePixelFilter(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateHandler<PixelFilter>(version, global, local);
}

VARNIX_REGISTER_SERVERS(VARNIX_ORDER_PIXEL_FILTER)
pixelFilterServer(LWPIXELFILTER_HCLASS, activatePixelFilter);

} // namespace
} // namespace varnix
