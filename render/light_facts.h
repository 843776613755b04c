// What shading reads of one light at a time: its type, flags, shadow and falloff settings,
// colours and world placement. Read once per render pass for every active light of the scene,
// since none of it can change within the pass.
#pragma once

#include "framework/host/lwtypes.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

#include <vector>

namespace varnix {

struct LightFacts {
    LWItemID item = nullptr;
    int type = 0; // LWLIGHT_*
    unsigned int flags = 0;
    int shadowType = 0;
    int falloff = 0;
    double range = 1.0;
    int quality = 1;
    Colour colour;       // colour times intensity
    Colour shadowColour; // shadow colour times intensity
    // The light's world position and world axes (scale included). Every place of the light is
    // taken in world space, so that a light parented to a moving item shines from where it is.
    Vec3 position, right, up, forward;
    double coneRadius = 0.0, coneEdge = 0.0;

    // Through the host's light and item services at `time` (defaults without them).
    static LightFacts read(LWItemID light, double time);
};

// Every light item the scene renders with (item flags active), first to last, at `time`.
std::vector<LightFacts> activeLights(double time);

} // namespace varnix
