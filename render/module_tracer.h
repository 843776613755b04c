// ModuleTracer: the module's tracer, with what shading a hit needs beyond the hit itself: the
// three instance sets, the hit's instance path (so that rays leaving the surface do not meet it
// again), the host's ray functions, the ray depth and the scene's render settings. It traces
// secondary and shadow rays through the instances and the host's geometry and reaches the
// host's lights. Made per shaded hit on the shading thread's stack; every operation is safe on
// any number of threads at once.
#pragma once

#include "render/fog.h"
#include "render/instance_sets.h"
#include "render/light_facts.h"
#include "spatial/instance_path.h"
#include "spatial/rtree_object_intersect.h"
#include "vecmath/colour.h"
#include "vecmath/matrix34.h"

namespace varnix {

// Scene settings and lights shading reads: once per render pass (PassFacts), or once per host
// call outside a pass, rather than once per light or ray.
struct ShadingScene {
    double time = 0.0;     // seconds
    int renderOptions = 0; // LWROPT_* bits
    int recursionDepth = 1;
    Fog fog;
    std::vector<LightFacts> lights; // the active lights at `time`, first to last

    // From the module's service slots at the host's current time (neutral values without them).
    static ShadingScene fromHost();
    bool tracesShadows() const;
    bool tracesReflections() const;
    bool tracesRefractions() const;
    // The backdrop's colour seen along the unit `direction` (black without the service).
    Colour backdrop(Vec3 direction) const;
    // The fog's colour for a ray along `direction`: the backdrop's or its own.
    Colour fogColour(Vec3 direction) const;
};

// Deepest level a traced secondary ray reaches whatever the scene asks: two facing mirrors spend
// no budget (each level keeps its one ray), so without this a huge recursion depth would only
// end when the stack does.
inline constexpr int maxTraceDepth = 32;

// A traced ray's start, direction and length, and what the shading of its hit carries.
struct TracedRay {
    Vec3 origin;
    Vec3 direction; // unit
    double farDistance = 1e14;
    double pathDistance = 0.0; // travelled before `origin` (for fog)
    double spotSize = 0.0;
    double spotSlope = 0.0;
    int flags = 0; // LWRT_REFLECTION or LWRT_REFRACTION
};

class ModuleTracer {
public:
    ModuleTracer(const InstanceSets& sets, const InstancePath& path,
                 const ShadingHostFunctions& host, int depth, const ShadingScene& scene)
        : sets_(sets), path_(path), host_(host), depth_(depth), scene_(scene) {}

    const InstanceSets& sets() const { return sets_; }
    const InstancePath& path() const { return path_; }
    const ShadingHostFunctions& host() const { return host_; }
    int depth() const { return depth_; }
    const ShadingScene& scene() const { return scene_; }
    // The same sets, functions and scene for a hit one level deeper.
    ModuleTracer deeper(const InstancePath& hitPath) const {
        return {sets_, hitPath, host_, depth_ + 1, scene_};
    }

    // The host's indirect light at `position` (radiosity, caustics), into `colour`. While the
    // host computes it, the pixel filter's hold on the volumetric handler is lifted by one, so
    // that the host's indirect rays see the instances. True when the host answered non-zero.
    bool illuminateRadiosity(Vec3 position, Colour& colour) const;
    bool illuminateCaustics(Vec3 position, Colour& colour) const;
    // The host's light `light` at `position`: its colour there (host shadows included) and the
    // unit direction of its travel. True when the host answered above zero.
    bool illuminateLight(LWItemID light, Vec3 position, Vec3& travel, Colour& colour) const;

    // The light instances let through from `origin` along `direction` up to `farDistance` towards
    // `light`: (0, 0, 0) behind an opaque instance, else the product of the see-through and
    // refractive hits' transmissions. False when nothing is in the way, or when the scene traces
    // no shadows.
    bool shadowTransmission(LWItemID light, Vec3 origin, Vec3 direction, double farDistance,
                            double spotSize, double footprint, Colour& transmission) const;

    // A secondary ray through the host's geometry (rayShade) and the instances: the nearest
    // surface shaded one level deeper with `budget` rays, see-through instances in front of it
    // composited back to front. `colour` holds what to keep when nothing is hit and receives
    // the result; `coverage` receives the surface's alpha. False (colour unchanged, coverage 0)
    // when the scene's recursion depth is reached, the scene does not trace this kind of ray, or
    // nothing is hit. Throws PluginException from a hit's evaluation.
    bool traceRay(const TracedRay& ray, Colour& colour, double& coverage, int budget) const;

private:
    bool illuminateIndirect(LWItemID pseudoLight, Vec3 position, Colour& colour) const;

    InstanceSets sets_;
    const InstancePath& path_;
    ShadingHostFunctions host_;
    int depth_;
    const ShadingScene& scene_;
};

} // namespace varnix
