#include "tint/tint_shader.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwshader.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registration.h"
#include "render/render_state.h"
#include "tint/tint_gradient_chunk.h"

#include <cstdint>
#include <memory>

namespace varnix {

TintShader::TintShader(void* context)
    : LWPShader(context), surface_(static_cast<LWSurfaceID>(context)) {
    registry_.addChunk(std::make_unique<TintGradientChunk>("GRAD", &gradient_));
    tintShaderRegistry.add(this);
}

TintShader::~TintShader() {
    tintShaderRegistry.remove(this);
    panel_.destroy();
}

namespace {

void multiply(double colour[3], const TintColour& by) {
    for (int i = 0; i < 3; ++i)
        colour[i] *= by[i];
}

} // namespace

void TintShader::evaluate(LWShaderAccess* access) {
    // Item IDs are pointer-sized handles carrying the host's 32-bit item number.
    const auto item = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(access->objID));
    multiply(access->color, gradient_.colourAt(objectTintPosition(item)));
}

void TintShader::tintInstance(double colour[3], double random) const {
    multiply(colour, gradient_.colourAt(random));
}

namespace {

int activateTintShader(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateHandler<TintShader>(version, global, local);
}

LWError tintOptions(LWInstance instance) {
    return guardCallback<LWError>(nullptr, [&]() -> LWError {
        if (!instance) return nullptr;
        auto* shader = static_cast<TintShader*>(pluginOf(instance));
        return shader->panel().options(*shader);
    });
}

// The interface is the gradient editor, opened by the options function; there is no XPanel view
// and no command.
int activateTintInterface(int version, GlobalFunc* /*global*/, void* local, void* /*serverData*/) {
    if (version != LWINTERFACE_VERSION) return AFUNC_BADVERSION;
    if (!local) return AFUNC_BADLOCAL;
    auto* ui = static_cast<LWInterface*>(local);
    ui->panel = nullptr;
    ui->options = tintOptions;
    ui->command = nullptr;
    return AFUNC_OK;
}

VARNIX_REGISTER_SERVERS(VARNIX_ORDER_SHADER)
tintServers(LWSHADER_HCLASS, activateTintShader, LWSHADER_ICLASS, activateTintInterface);

} // namespace
} // namespace varnix
