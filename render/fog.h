// The scene's fog as shading applies it: how much of a shaded colour the fog replaces at a
// distance, and with which colour. Pure maths over the values the host's fog service answers.
#pragma once

#include "vecmath/colour.h"

namespace varnix {

struct Fog {
    int type = 0; // LWFOG_*: 0 none, 1 linear, 2 and 3 the two non-linear ramps
    double minDistance = 0.0, maxDistance = 0.0; // metres
    double minAmount = 0.0, maxAmount = 0.0;     // 0 .. 1
    Colour colour;
    bool backdropColour = false; // fog takes the backdrop's colour along the ray

    // The share of fog at `distance` (metres along the whole ray path): 0 without fog and for
    // unbounded distances (1e14 and beyond); else the type's ramp from minAmount at minDistance
    // to maxAmount at maxDistance.
    double amount(double distance) const;
};

// c + (fogColour - c) * amount: a surface seen through fog.
inline Colour fogBlend(Colour c, Colour fogColour, double amount) {
    return c + (fogColour - c) * amount;
}
// c * (1 - amount): light (highlights) that fog swallows.
inline Colour fogFade(Colour c, double amount) {
    return c * (1.0 - amount);
}

} // namespace varnix
