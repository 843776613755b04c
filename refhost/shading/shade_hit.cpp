#include "refhost/shading/shade_hit.h"

#include <algorithm>

#include "refhost/shading/secondary_rays.h"
#include "refhost/shading/shading_math.h"
#include "shading_model/shaded_colour.h"

namespace refhost::shading {

Vec3 shadeHit(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
              double& coverage) {
    const ShadingSettings& settings = host.settings();
    // Luminosity and the flat ambient light (the radiosity pseudo-light's answer).
    Vec3 d = s.colour * s.luminosity;
    if (!in.excludesAmbient) d = d + mul(settings.ambient, s.colour * s.diffuse);

    Vec3 p;
    for (const LightState& light : host.lights()) {
        if (!light.active) continue;
        Receiver receiver = in.receiver;
        receiver.excluded = in.excludedLights &&
                            std::find(in.excludedLights->begin(), in.excludedLights->end(),
                                      light.id) != in.excludedLights->end();
        const LightColour c = lightContribution(s, in.view, light, receiver, in.budget, host);
        d = d + c.diffuse;
        p = p + c.specular;
    }

    Vec3 x = secondaryContribution(s, in, host, coverage);
    switch (s.alphaOption) {
    case 1:
        coverage = s.alpha;
        break;
    default:
        // Option 2, and every other (0 included): left to the secondary rays alone, an opaque
        // surface would cover nothing of the pixel; it covers as much as it hides of what lies
        // behind.
        coverage = s.alpha + (1.0 - s.alpha) * coverage;
        break;
    }
    return varnix::shadedColour(d, p, x, s.transparency, s.specularity,
                                settings.fog.amount(s.distance + s.extraDistance),
                                [&] { return settings.fog.colour(-in.view); });
}

} // namespace refhost::shading
