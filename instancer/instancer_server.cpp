// The instancer's two servers, "CustomObjHandler" and "CustomObjInterface", both named "Varnix",
// registered into the module's server table from a static initialiser.
#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/lwp_dispatch.h"
#include "framework/server_registration.h"
#include "instancer/ostrel_instance_object.h"
#include "instancer/settings_panel.h"

namespace varnix {
namespace {

// Accepts version 5 only; fills the host's custom object handler record with the framework's
// dispatchers, whose create makes an OstrelInstanceObject for the item passed as context.
int activateInstancer(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateHandler<OstrelInstanceObject>(version, global, local);
}

// Accepts version 4 only; builds the settings panel for the record's instance (settings_panel.h).
int activateInstancerInterface(int version, GlobalFunc* global, void* local, void* /*serverData*/) {
    return activateSettingsPanel(version, global, local);
}

// Third in the module's table, after the renderer's two servers; the interface is registered only
// when its handler was.
VARNIX_REGISTER_SERVERS(VARNIX_ORDER_CUSTOM_OBJECT)
instancerServers(LWCUSTOMOBJ_HCLASS, activateInstancer, LWCUSTOMOBJ_ICLASS,
                 activateInstancerInterface);

} // namespace
} // namespace varnix
