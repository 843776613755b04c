// What the host's shading asks of the renderer around it: shadows of host geometry, shadow-ray
// transmission through the volumetric handlers (the instances' shadows), and traced secondary
// rays. The render layer implements it; shading never sees Embree or the module.
//
// Threading: called from render threads; implementations keep per-call state on the stack.
#pragma once

#include <cstdint>

#include "refhost/motion/vec3.h"
#include "refhost/shading/fog_model.h"
#include "refhost/shading/light_state.h"
#include "refhost/scene/scene_settings.h"

namespace refhost::shading {

// The surface a ray leaves from: its object (index in the renderer's geometry, -1 for none) and
// polygon, so the ray does not meet the polygon it starts on, and whether the object lets its
// own geometry shadow it.
struct RayOrigin {
    int object = -1;
    std::int64_t polygon = -1;
    bool selfShadow = true;
};

// A ray from a shaded point: origin, unit direction and length (metres).
struct LightRay {
    Vec3 origin;
    Vec3 direction;
    double distance = 1e14;
    RayOrigin from;
};

// A secondary ray to trace (reflection or refraction).
struct TraceRequest {
    LightRay ray;
    double pathDistance = 0.0; // distance travelled before the ray's start (fog)
    double spotSize = 0.0, spotSlope = 0.0;
    int budget = 1;            // ray budget left for the hit
    int rayFlags = 0;          // LWRT_REFLECTION or LWRT_REFRACTION
    int depth = 0;             // depth of the surface the ray leaves
};

// The scene-wide inputs of shading at one time.
struct ShadingSettings {
    double time = 0.0;
    RenderOptions render;
    Vec3 ambient;            // ambient colour * intensity: the radiosity pseudo-light
    Backdrop backdrop;
    FogModel fog;
};

class ShadingHost {
public:
    virtual ~ShadingHost() = default;
    virtual const ShadingSettings& settings() const = 0;
    virtual const std::vector<LightState>& lights() const = 0;
    // True when host geometry that casts shadows lies on the ray (0 < t < distance).
    virtual bool hostShadowed(const LightRay& ray) const = 0;
    // The volumetric handlers' transmission along a shadow ray towards `light`; false when no
    // handler reported anything (the light passes unchanged).
    virtual bool volumeTransmission(const LightState& light, const LightRay& ray,
                                    Vec3& transmission) const = 0;
    // Traces a secondary ray within the scene's recursion depth. True when it met something:
    // `colour` and `coverage` then hold what it saw; false leaves `colour` as it came (the
    // environment) and `coverage` 0.
    virtual bool traceRay(const TraceRequest& request, Vec3& colour, double& coverage) const = 0;
};

} // namespace refhost::shading
