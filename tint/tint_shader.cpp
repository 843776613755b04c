#include "tint/tint_shader.h"

#include "framework/host/lwhandler.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registration.h"
#include "render/render_state.h"

namespace varnix {

TintShader::TintShader(void* context)
    : LWPShader(context), surface_(static_cast<LWSurfaceID>(context)) {
    tintShaderRegistry.add(this);
}

TintShader::~TintShader() {
    tintShaderRegistry.remove(this);
}

void TintShader::evaluate(LWShaderAccess*) {}

void TintShader::tintInstance(double*, double) const {}

namespace {

int activateTintShader(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateHandler<TintShader>(version, global, local);
}

// This build has no gradient panel: the interface only checks the version.
int activateTintInterface(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateInterfaceVersionOnly(version, global, local);
}

VARNIX_REGISTER_SERVERS(VARNIX_ORDER_SHADER)
tintServers(LWSHADER_HCLASS, activateTintShader, LWSHADER_ICLASS, activateTintInterface);

} // namespace
} // namespace varnix
