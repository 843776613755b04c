// Turning a hit into a SurfaceSample: an instance hit through its micro-polygon, the surface's
// channels and the tint shader; a hit on the host's own geometry (found by a traced secondary
// ray) from the host's shading of that surface. And the light a see-through hit lets pass.
#pragma once

#include "framework/host/lwshader.h"
#include "render/instance_sets.h"
#include "render/surface_sample.h"
#include "spatial/ray_hit.h"
#include "spatial/rtree_object_intersect.h"
#include "vecmath/colour.h"

namespace varnix {

// A host surface met by a traced ray: the host's shader access record as rayShade filled it.
// Lives on the tracing thread's stack like every hit.
class HostSurfaceHit : public RayHit {
public:
    LWShaderAccess access{};
    // The traced ray's footprint, handed on to the sample.
    double spotSize = 0.0;
    double spotSlope = 0.0;

    // Host hits are found in world space and never move out of an instance.
    void toWorld(const InstanceNode&) override {}
};

// Fills `sample` from `hit`: an instance hit fills its micro-polygon (with `host`'s ray
// functions), evaluates its polygon's surface there and applies the first tint shader of the
// registry that sits on that surface, with the instance's random value; a HostSurfaceHit takes
// the host's values (alpha option 2, alpha 1 - transparency, exponent 1 / roughness, traced
// reflection and refraction, no images, blurring, filter or translucency). Any other hit leaves
// the neutral sample. May throw PluginException (a hit without polygon).
void sampleHit(RayHit& hit, const ShadingHostFunctions& host, SurfaceSample& sample);

// The light a see-through surface lets pass: transparency * (1 + colorFilter * (colour - 1)).
Colour transmissionOf(const SurfaceSample& sample);

// What a shadow ray lets through the instances on it: false when it meets none. An opaque
// instance blocks it (`through` black); else every refractive and see-through instance it
// crosses filters the light by its transmission, and `nearest` receives the distance of the
// nearest of them. Marks `ray` as a shadow ray. May throw PluginException (sampleHit).
bool shadowThroughInstances(const InstanceSets& sets, RayQuery& ray,
                            const ShadingHostFunctions& host, Colour& through, double& nearest);

} // namespace varnix
