// What the evaluate calls of one render pass read of the host that cannot change within the
// pass: read once when the pass starts (the handlers' newTime) instead of for every pixel and
// every ray, with the same answers.
#pragma once

#include "render/module_tracer.h"

namespace varnix {

struct PassFacts {
    ShadingScene scene;              // time, render options, recursion depth, fog, active lights
    int maxSamplesPerPixel = 1;      // the scene's, for the rays' footprint
    bool pixelFilterApplies = false; // the scene applies an enabled Varnix pixel filter
    bool volumetricApplies = false;  // the scene applies an enabled Varnix volumetric handler

    // From the module's service slots at the host's current time.
    static PassFacts read();
};

} // namespace varnix
