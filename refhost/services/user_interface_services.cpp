/*
 * Bundles the panel, raster and colour picker entry points into one static set of untyped
 * pointers. The panel and colour functions look up the current host on each call, so the tables
 * need no rebuilding when it changes.
 */
#include "refhost/services/user_interface_services.h"

#include "framework/host/lwhost.h"
#include "framework/host/lwmodule.h"
#include "refhost/panels/offscreen_raster.h"
#include "refhost/panels/panel_functions.h"
#include "refhost/panels/panel_host.h"
#include "refhost/services/service_host.h"

namespace refhost {

namespace {

LWPanelID createPanel(const char* title) {
    ServiceHost* host = ServiceHost::current();
    return host ? host->panels().create(title)->id() : nullptr;
}

int pickColour(int version, LWColorPickLocal* local) {
    ServiceHost* host = ServiceHost::current();
    return host ? host->panels().pickColour(version, local) : AFUNC_BADGLOBAL;
}

LWPanelFuncs panelTable = makePanelFunctions(createPanel);

} // namespace

const UserInterfaceServices& userInterfaceServices() {
    // The pointers lose their types here, so users must cast each back to exactly the type noted
    // in UserInterfaceServices.
    static const UserInterfaceServices services{&panelTable, rasterFunctions(),
                                                reinterpret_cast<void*>(&pickColour)};
    return services;
}

} // namespace refhost
