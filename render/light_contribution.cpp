#include "render/light_contribution.h"

#include "framework/host/lwlight.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/reflectance.h"
#include "shading_model/light_model.h"
#include "shading_model/sample_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varnix {

static_assert(static_cast<int>(Falloff::Off) == LWLFALL_OFF &&
              static_cast<int>(Falloff::Linear) == LWLFALL_LINEAR &&
              static_cast<int>(Falloff::InverseDistance) == LWLFALL_INV_DIST &&
              static_cast<int>(Falloff::InverseDistanceSquared) == LWLFALL_INV_DIST_2);

namespace {

unsigned int shadowOptions(LWItemID object) {
    const LWObjectInfo* info = hostServices.objectInfo;
    return object && info && info->shadowOpts ? info->shadowOpts(object) : 0u;
}

bool excluded(LWItemID object, LWItemID light) {
    const LWObjectInfo* info = hostServices.objectInfo;
    return object && info && info->excluded && info->excluded(object, light) != 0;
}

// The object takes part in shadows: no object (a host hit without one), or one that shadows
// itself or receives shadows.
bool takesShadows(LWItemID object) {
    return !object || (shadowOptions(object) & (LWOSHAD_SELF | LWOSHAD_RECEIVE)) != 0;
}

Vec3 directionTowards(const LightFacts& light, Vec3 point) {
    if (light.type == LWLIGHT_DISTANT) return normalize(light.forward * -1.0);
    return normalize(light.position - point);
}

LightContribution scaled(const Reflectance& r, Colour by) {
    return {r.diffuse * by, r.specular * by};
}

// Distant, point and spot lights.
LightContribution pointLike(const LightFacts& light, const SurfaceSample& s, Vec3 toViewer,
                            const ModuleTracer& context) {
    const double d = light.type == LWLIGHT_DISTANT ? 1e14 : length(light.position - s.position);
    const double f = falloffFactor(static_cast<Falloff>(light.falloff), light.range, d);
    Colour lit = light.colour * f;
    Colour shadow = light.shadowColour * f;
    if (light.type == LWLIGHT_SPOT) {
        const double w = spotConeWeight(light.forward, light.position, s.position,
                                        light.coneRadius, light.coneEdge);
        if (w == 0.0) return {};
        lit *= w;
        shadow *= w;
    }
    if (negligible(lit) && negligible(shadow)) return {};

    Vec3 toLight;
    bool hostLit = false;
    if (takesShadows(s.object)) {
        Vec3 travel;
        Colour hostColour;
        if (context.illuminateLight(light.item, s.position, travel, hostColour)) {
            toLight = travel * -1.0;
            lit = hostColour;
            hostLit = true;
        } else {
            if (negligible(shadow)) return {};
            return scaled(reflectance(s, directionTowards(light, s.position), toViewer, light.flags),
                          shadow);
        }
    } else {
        toLight = directionTowards(light, s.position);
    }

    const Reflectance r = reflectance(s, toLight, toViewer, light.flags);
    auto reflectsNothing = [&](Colour by) {
        return std::fabs(luminance(r.diffuse * by) + luminance(r.specular * by)) < 1e-12;
    };
    if (reflectsNothing(lit) && reflectsNothing(shadow)) return {};

    if (hostLit && light.shadowType != LWLSHAD_OFF && context.scene().tracesShadows()) {
        Colour through;
        if (context.shadowTransmission(light.item, s.position, toLight, d, s.spotSize, 0.0,
                                       through))
            lit = through * lit + (Colour::grey(1.0) - through) * shadow;
    }
    return scaled(r, lit);
}

// The light of one sample point of an area or linear light `d` metres away along `toSample`:
// the shadow colour when host geometry is in between, else what the instances let through.
Colour sampleLight(const LightFacts& light, const SurfaceSample& s, Vec3 toSample, double d,
                   const ModuleTracer& context) {
    if (LWRayCastFunc* rayCast = context.host().rayCast) {
        const double origin[3] = {s.position.x, s.position.y, s.position.z};
        const double direction[3] = {toSample.x, toSample.y, toSample.z};
        const double t = rayCast(origin, direction);
        if (t >= 0.0 && t < d) return light.shadowColour;
    }
    Colour through;
    if (context.shadowTransmission(light.item, s.position, toSample, d, s.spotSize, 0.0, through))
        return through * light.colour + (Colour::grey(1.0) - through) * light.shadowColour;
    return light.colour;
}

// Area and linear lights, sampled over their extent.
LightContribution sampled(const LightFacts& light, const SurfaceSample& s, Vec3 toViewer,
                          int budget, const ModuleTracer& context) {
    const Colour lit = light.colour;
    const Colour shadow = light.shadowColour;
    if (negligible(lit) && negligible(shadow)) return {};

    const LightExtent extent{light.type == LWLIGHT_AREA, light.position, light.right, light.up,
                             light.forward};
    const int n = lightSampleCount(extent, light.quality, budget);
    const double rotation =
        fraction(lightItemHash(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(
                     light.item))) +
                 positionHash(s.position));
    const Vec3 axis = normalize(light.forward);
    const bool shadowTests = takesShadows(s.object) && light.shadowType != LWLSHAD_OFF &&
                             context.scene().tracesShadows();

    LightContribution sum;
    for (int i = 0; i < n; ++i) {
        const Vec3 offset = lightSamplePoint(extent, i, n, rotation) - s.position;
        const double d = length(offset);
        const Vec3 toSample = d > 0.0 ? offset * (1.0 / d) : upVector;
        const double weight = lightSampleWeight(
            extent, axis, toSample,
            falloffFactor(static_cast<Falloff>(light.falloff), light.range, d));
        if (!(std::fabs(weight) >= 1e-12)) continue;
        const Reflectance r = reflectance(s, toSample, toViewer, light.flags);
        const Colour diffuse = r.diffuse * weight;
        const Colour specular = r.specular * weight;

        Colour colour = lit;
        if (shadowTests) {
            if (std::fabs(luminance(diffuse) + luminance(specular)) < 1e-12) continue;
            colour = sampleLight(light, s, toSample, d, context);
        }
        sum.diffuse += diffuse * colour;
        sum.specular += specular * colour;
    }
    sum.diffuse *= 1.0 / n;
    sum.specular *= 1.0 / n;
    return sum;
}

} // namespace

LightContribution lightContribution(const LightFacts& l, const SurfaceSample& sample,
                                    Vec3 toViewer, int budget, const ModuleTracer& context) {
    if (excluded(sample.object, l.item)) return {};
    if (sample.diffuse == 0.0 && sample.specularity == 0.0 && sample.translucency == 0.0) return {};
    switch (l.type) {
    case LWLIGHT_DISTANT:
    case LWLIGHT_POINT:
    case LWLIGHT_SPOT:
        return pointLike(l, sample, toViewer, context);
    case LWLIGHT_AREA:
        return sampled(l, sample, toViewer, budget, context);
    default: // linear lights and any type this build does not know
        return sampled(l, sample, toViewer, budget, context);
    }
}

} // namespace varnix
