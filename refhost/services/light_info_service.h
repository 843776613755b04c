// "LW Light Info 3" over the current host's scene: type, colour times intensity, shadows,
// cone, falloff and quality of light items, and the scene's ambient light. Unknown items and
// non-lights answer zero (black, no flags, type 0).
#pragma once

#include "framework/host/lwlight.h"

namespace refhost {

const LWLightInfo* lightInfoTable();

} // namespace refhost
