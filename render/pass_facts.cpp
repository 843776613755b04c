/*
 * Gathers the scene, the sample limit (1 when the host offers no scene service) and whether each
 * of two handler classes applies into one value returned by copy.
 */
#include "render/pass_facts.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/applied_servers.h"

namespace varnix {

PassFacts PassFacts::read() {
    PassFacts facts;
    facts.scene = ShadingScene::fromHost();
    facts.maxSamplesPerPixel =
        hostServices.sceneInfo ? hostServices.sceneInfo->maxSamplesPerPixel : 1;
    facts.pixelFilterApplies = applies(LWPIXELFILTER_HCLASS);
    facts.volumetricApplies = applies(LWVOLUMETRIC_HCLASS);
    return facts;
}

} // namespace varnix
