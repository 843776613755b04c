#include "instancer/panel_state.h"

#include "framework/lwp_plugin.h"
#include "instancer/ostrel_instance_object.h"

namespace varnix {

PanelState panelState;

OstrelInstanceObject* instancerOf(void* instance) {
    return dynamic_cast<OstrelInstanceObject*>(static_cast<LWPPlugin*>(instance));
}

} // namespace varnix
