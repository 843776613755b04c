#include "render/shade_hit.h"

#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/light_contribution.h"
#include "render/secondary_rays.h"
#include "shading_model/shaded_colour.h"

namespace varnix {
namespace {

bool excludes(LWItemID object, LWItemID light) {
    const LWObjectInfo* info = hostServices.objectInfo;
    return object && info && info->excluded && info->excluded(object, light) != 0;
}

// Radiosity and caustics: the host's indirect light, reflected diffusely.
Colour indirectLight(const SurfaceSample& s, const ModuleTracer& context) {
    Colour sum;
    const Vec3 above = s.position + s.normal * 1e-6;
    const Colour reflected = s.colour * s.diffuse;
    Colour indirect;
    if (!excludes(s.object, LWITEM_RADIOSITY) && context.illuminateRadiosity(above, indirect))
        sum += indirect * reflected;
    if (!excludes(s.object, LWITEM_CAUSTICS) && context.illuminateCaustics(above, indirect))
        sum += indirect * reflected;
    return sum;
}

} // namespace

Colour shadeHit(const SurfaceSample& s, Vec3 toViewer, double currentIor, int budget,
                const ModuleTracer& context, Compositing& compositing) {
    Colour diffuse = s.colour * s.luminosity + indirectLight(s, context);
    Colour specular;
    for (const LightFacts& light : context.scene().lights) {
        const LightContribution c = lightContribution(light, s, toViewer, budget, context);
        diffuse += c.diffuse;
        specular += c.specular;
    }

    const Colour secondary =
        secondaryContribution(s, toViewer, currentIor, budget, context, compositing);

    switch (s.alphaOption) {
    case 1:
        compositing.coverage = s.alpha;
        break;
    case 2:
        compositing.coverage = s.alpha + (1.0 - s.alpha) * compositing.coverage;
        break;
    default:
        // Left to the secondary rays alone, an opaque surface would cover nothing of the pixel:
        // it covers as much as it hides of what lies behind.
        compositing.coverage =
            (1.0 - s.transparency) + s.transparency * compositing.coverage;
    }

    const ShadingScene& scene = context.scene();
    return shadedColour(diffuse, specular, secondary, s.transparency, s.specularity,
                        scene.fog.amount(s.distance + s.extraDistance),
                        [&] { return scene.fogColour(toViewer * -1.0); });
}

} // namespace varnix
