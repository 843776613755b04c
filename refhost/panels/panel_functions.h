// The classic panel services as the module sees them: LWPanelFuncs ("LWPanelServices") over
// ClassicPanel, with LWDrawFuncs drawing into a panel's canvas.
#pragma once

#include "framework/host/lwpanel.h"

namespace refhost {

// The table's functions work on the panel or control handed to them; only create needs to know
// whose panels to make, so the caller supplies it (the service host's current panel host).
LWPanelFuncs makePanelFunctions(LWPanelID (*create)(const char* title));

// The drawing functions of every panel table.
LWDrawFuncs* panelDrawFunctions();

} // namespace refhost
