// Which of the module's scene-wide handlers the scene applies: the volumetric handler and the
// pixel filter each leave the camera's rays to the other when it is on.
#pragma once

namespace varnix {

// True when the scene applies a server of `serverClass` named "Varnix" that is not disabled.
bool applies(const char* serverClass);

} // namespace varnix
