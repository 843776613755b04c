// The scene's fog as the renderer reads it from the host's fog service: the shared fog ramp
// (shading_model/fog_ramp.h) and the fog's colour.
#pragma once

#include "shading_model/fog_ramp.h"
#include "vecmath/colour.h"

namespace varnix {

struct Fog : FogRamp {
    Colour colour;
    bool backdropColour = false; // fog takes the backdrop's colour along the ray
};

} // namespace varnix
