// The host-callback dispatchers shared by all handler types, the create template and the handler
// activation template that fills the host's callback tables.
//
// Instance pointers handed to the host are always `LWPPlugin*` converted to LWInstance, and every
// dispatcher converts back through `LWPPlugin*` before reaching the concrete class.
#pragma once

#include "framework/callback_guard.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host_services.h"
#include "framework/lwp_plugin.h"

#include <new>
#include <type_traits>

namespace varnix {

// ---- Shared dispatchers (all run inside guardCallback) ----------------------------------------

void destroyDispatch(LWInstance instance);
LWError copyDispatch(LWInstance to, LWInstance from);
LWError loadDispatch(LWInstance instance, const LWLoadState* state);
LWError saveDispatch(LWInstance instance, const LWSaveState* state);
const char* describeDispatch(LWInstance instance);
const LWItemID* useItemsDispatch(LWInstance instance);
void changeIDDispatch(LWInstance instance, const LWItemID* pairs);
LWError initDispatch(LWInstance instance, int mode);
void cleanupDispatch(LWInstance instance);
LWError newTimeDispatch(LWInstance instance, LWFrame frame, LWTime time);

// ---- Handler-type dispatchers ------------------------------------------------------------------

unsigned int customObjectFlagsDispatch(LWInstance instance);
void customObjectEvaluateDispatch(LWInstance instance, const LWCustomObjAccess* access);
unsigned int volumetricFlagsDispatch(LWInstance instance);
// LWVEF_COLOR set: `evaluate`, else `evaluateOther`. 0.0 after a failure.
double volumetricEvaluateDispatch(LWInstance instance, LWVolumeAccess* access);
unsigned int pixelFilterFlagsDispatch(LWInstance instance);
void pixelFilterEvaluateDispatch(LWInstance instance, const LWPixelAccess* access);
unsigned int shaderFlagsDispatch(LWInstance instance);
// Object ID 0x10007FFF: `evaluateSpecial`; else LWRT_SHADOW set: `evaluateShadow`; else `evaluate`.
void shaderEvaluateDispatch(LWInstance instance, LWShaderAccess* access);

inline LWPPlugin* pluginOf(LWInstance instance) {
    return static_cast<LWPPlugin*>(instance);
}

// ---- Create ------------------------------------------------------------------------------------

// Create callback for concrete class T, constructed from the create context (void*, or LWItemID
// for custom objects). Acquires the instance services first; a failure stores the fixed text
// through `error` and returns null. A construction failure (PluginException, allocation failure)
// is shown like any callback failure, gives back the services taken for this instance, and
// returns null; `error` is left unchanged then.
template <class T> LWInstance createHandler(void* /*serverData*/, void* context, LWError* error) {
    static_assert(std::is_base_of_v<LWPPlugin, T>, "handlers derive from LWPPlugin");
    LWInstance created = nullptr;
    bool acquired = false;
    guardCallback([&] {
        // A failed acquisition leaves the service counts as they were (host_services.cpp).
        if (LWError failure = acquireInstanceServices()) {
            if (error) *error = failure;
            return;
        }
        acquired = true;
        LWPPlugin* plugin = nullptr;
        if constexpr (std::is_constructible_v<T, void*>) {
            plugin = new T(context);
        } else {
            // Custom objects take their item: the host passes the item ID as the context.
            plugin = new T(static_cast<LWItemID>(context));
        }
        created = plugin;
    });
    // The host never destroys an instance it did not receive: give back this user's services.
    if (!created && acquired) releaseInstanceServices();
    return created;
}

// ---- Activation --------------------------------------------------------------------------------

// Stores the host's global function and fills the instance, item and render tables shared by
// every handler type.
template <class Record>
void fillCommonCallbacks(Record* record, GlobalFunc* global,
                         LWInstance (*create)(void*, void*, LWError*)) {
    hostServices.globalFunc = global;
    if (record->inst) {
        record->inst->create = create;
        record->inst->destroy = destroyDispatch;
        record->inst->copy = copyDispatch;
        record->inst->load = loadDispatch;
        record->inst->save = saveDispatch;
        record->inst->descln = describeDispatch;
    }
    if (record->item) {
        record->item->useItems = useItemsDispatch;
        record->item->changeID = changeIDDispatch;
    }
    if (record->rend) {
        record->rend->init = initDispatch;
        record->rend->cleanup = cleanupDispatch;
        record->rend->newTime = newTimeDispatch;
    }
}

// The activation of a handler server whose concrete class is T: returns AFUNC_BADVERSION (1),
// filling nothing, unless `version` is the one the handler type speaks; else fills `local` (the
// host's handler record of T's type) and returns AFUNC_OK (0). Use:
//   int activate(int v, GlobalFunc* g, void* local, void*) { return activateHandler<MyClass>(v, g,
//   local); }
template <class T> int activateHandler(int version, GlobalFunc* global, void* local) {
    if constexpr (std::is_base_of_v<LWPCustomObject, T>) {
        if (version != LWCUSTOMOBJ_VERSION) return AFUNC_BADVERSION;
        auto* record = static_cast<LWCustomObjHandler*>(local);
        fillCommonCallbacks(record, global, createHandler<T>);
        record->evaluate = customObjectEvaluateDispatch;
        record->flags = customObjectFlagsDispatch;
    } else if constexpr (std::is_base_of_v<LWPVolumetric, T>) {
        if (version != LWVOLUMETRIC_VERSION) return AFUNC_BADVERSION;
        auto* record = static_cast<LWVolumetricHandler*>(local);
        fillCommonCallbacks(record, global, createHandler<T>);
        record->evaluate = volumetricEvaluateDispatch;
        record->flags = volumetricFlagsDispatch;
    } else if constexpr (std::is_base_of_v<LWPPixelFilter, T>) {
        if (version != LWPIXELFILTER_VERSION) return AFUNC_BADVERSION;
        auto* record = static_cast<LWPixelFilterHandler*>(local);
        fillCommonCallbacks(record, global, createHandler<T>);
        record->evaluate = pixelFilterEvaluateDispatch;
        record->flags = pixelFilterFlagsDispatch;
    } else {
        static_assert(std::is_base_of_v<LWPShader, T>, "unknown handler type");
        if (version != LWSHADER_VERSION) return AFUNC_BADVERSION;
        auto* record = static_cast<LWShaderHandler*>(local);
        fillCommonCallbacks(record, global, createHandler<T>);
        record->evaluate = shaderEvaluateDispatch;
        record->flags = shaderFlagsDispatch;
    }
    return AFUNC_OK;
}

// The activation of an interface server ("CustomObjInterface", "ShaderInterface") before its panel
// exists: checks the version (LWINTERFACE_VERSION) and fills nothing else; returns
// AFUNC_BADVERSION (1) or AFUNC_OK (0).
int activateInterfaceVersionOnly(int version, GlobalFunc* global, void* local);

// ---- Sibling servers ---------------------------------------------------------------------------

// What the host lists of Varnix servers of one class on an item (LWITEM_NULL: the scene's own
// volumetric and pixel filter servers), walking LWItemInfo::server for index 1, 2, ... until null.
struct VarnixServerScan {
    bool found = false;         // some entry is named exactly "Varnix"
    bool firstDisabled = false; // the first such entry has LWSRVF_DISABLED set
    bool anyDisabled = false;   // some such entry is disabled
    bool anyEnabled = false;    // some such entry is enabled
};

// Needs the "LW Item Info 3" slot; without it nothing is found.
VarnixServerScan scanVarnixServers(LWItemID item, const char* serverClass);

} // namespace varnix
