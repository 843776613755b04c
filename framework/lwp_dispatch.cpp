#include "framework/lwp_dispatch.h"

#include "framework/host/lwraytrace.h"

#include <cstdint>
#include <cstring>

namespace varnix {
namespace {

// Concrete handler of a host instance; the host only ever passes back what create returned.
template <class T> T* handlerOf(LWInstance instance) {
    return static_cast<T*>(pluginOf(instance));
}

} // namespace

// ---- Shared dispatchers ------------------------------------------------------------------------

void destroyDispatch(LWInstance instance) {
    guardCallback([&] { delete pluginOf(instance); });
    // Also for a null instance: every destroy gives back one user of the services.
    releaseInstanceServices();
}

LWError copyDispatch(LWInstance to, LWInstance from) {
    return guardCallback<LWError>(nullptr, [&]() -> LWError {
        if (!to || !from) return nullptr;
        return pluginOf(to)->copy(*pluginOf(from));
    });
}

LWError loadDispatch(LWInstance instance, const LWLoadState* state) {
    return guardCallback<LWError>(nullptr, [&] { return pluginOf(instance)->load(state); });
}

LWError saveDispatch(LWInstance instance, const LWSaveState* state) {
    return guardCallback<LWError>(nullptr, [&] { return pluginOf(instance)->save(state); });
}

const char* describeDispatch(LWInstance instance) {
    return guardCallback<const char*>("", [&] { return pluginOf(instance)->describe(); });
}

const LWItemID* useItemsDispatch(LWInstance instance) {
    return guardCallback<const LWItemID*>(nullptr, [&] { return pluginOf(instance)->useItems(); });
}

void changeIDDispatch(LWInstance instance, const LWItemID* pairs) {
    guardCallback([&] { pluginOf(instance)->changeID(pairs); });
}

LWError initDispatch(LWInstance instance, int mode) {
    messagesSuppressed.store(false);
    return guardCallback<LWError>(nullptr, [&] { return pluginOf(instance)->init(mode); });
}

void cleanupDispatch(LWInstance instance) {
    guardCallback([&] { pluginOf(instance)->cleanup(); });
}

LWError newTimeDispatch(LWInstance instance, LWFrame frame, LWTime time) {
    messagesSuppressed.store(false);
    return guardCallback<LWError>(nullptr, [&]() -> LWError {
        if (LWError failure = acquireFrameServices()) return failure;
        return pluginOf(instance)->newTime(frame, time);
    });
}

// ---- Handler-type dispatchers ------------------------------------------------------------------

unsigned int customObjectFlagsDispatch(LWInstance instance) {
    return guardCallback(0u, [&] { return handlerOf<LWPCustomObject>(instance)->flags(); });
}

void customObjectEvaluateDispatch(LWInstance instance, const LWCustomObjAccess* access) {
    guardCallback([&] { handlerOf<LWPCustomObject>(instance)->evaluate(access); });
}

unsigned int volumetricFlagsDispatch(LWInstance instance) {
    return guardCallback(0u, [&] { return handlerOf<LWPVolumetric>(instance)->flags(); });
}

double volumetricEvaluateDispatch(LWInstance instance, LWVolumeAccess* access) {
    return guardCallback(0.0, [&] {
        LWPVolumetric* volumetric = handlerOf<LWPVolumetric>(instance);
        return (access->flags & LWVEF_COLOR) ? volumetric->evaluate(access)
                                             : volumetric->evaluateOther(access);
    });
}

unsigned int pixelFilterFlagsDispatch(LWInstance instance) {
    return guardCallback(0u, [&] { return handlerOf<LWPPixelFilter>(instance)->flags(); });
}

void pixelFilterEvaluateDispatch(LWInstance instance, const LWPixelAccess* access) {
    guardCallback([&] { handlerOf<LWPPixelFilter>(instance)->evaluate(access); });
}

unsigned int shaderFlagsDispatch(LWInstance instance) {
    return guardCallback(0u, [&] { return handlerOf<LWPShader>(instance)->flags(); });
}

void shaderEvaluateDispatch(LWInstance instance, LWShaderAccess* access) {
    guardCallback([&] {
        LWPShader* shader = handlerOf<LWPShader>(instance);
        if (reinterpret_cast<std::uintptr_t>(access->objID) == LWPShader::specialObjectId) {
            shader->evaluateSpecial(access);
        } else if (access->flags & LWRT_SHADOW) {
            shader->evaluateShadow(access);
        } else {
            shader->evaluate(access);
        }
    });
}

// ---- Interface activation ----------------------------------------------------------------------

// An interface server without a panel: the activation checks the version and leaves the host's
// interface record untouched, so the host shows no panel and no options button.
int activateInterfaceVersionOnly(int version, GlobalFunc* /*global*/, void* /*local*/) {
    return version == LWINTERFACE_VERSION ? AFUNC_OK : AFUNC_BADVERSION;
}

// ---- Sibling servers ---------------------------------------------------------------------------

VarnixServerScan scanVarnixServers(LWItemID item, const char* serverClass) {
    VarnixServerScan scan;
    const LWItemInfo* itemInfo = hostServices.itemInfo;
    if (!itemInfo) return scan;
    for (int index = 1;; ++index) {
        const char* name = itemInfo->server(item, serverClass, index);
        if (!name) break;
        if (std::strcmp(name, "Varnix") != 0) continue;
        const bool disabled =
            (itemInfo->serverFlags(item, serverClass, index) & LWSRVF_DISABLED) != 0;
        if (!scan.found) scan.firstDisabled = disabled;
        scan.found = true;
        if (disabled) scan.anyDisabled = true;
        if (!disabled) scan.anyEnabled = true;
    }
    return scan;
}

} // namespace varnix
