// The host's ray functions that a shading evaluation offers (the volumetric and pixel filter
// access records carry them): hits fill them into the micro-polygon they hand to shaders, and the
// renderer traces with them. An evaluation without them (the clip-map test, the spatial tests)
// passes all null: "queries that answer nothing".
#pragma once

#include "framework/host/lwraytrace.h"

namespace varnix {

struct ShadingHostFunctions {
    LWIlluminateFunc* illuminate = nullptr;
    LWRayTraceFunc* rayTrace = nullptr;
    LWRayCastFunc* rayCast = nullptr;
    LWRayShadeFunc* rayShade = nullptr;
};

} // namespace varnix
