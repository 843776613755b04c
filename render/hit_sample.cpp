#include "render/hit_sample.h"

#include "render/render_state.h"
#include "render/surface_evaluation.h"
#include "shading_model/reflectance.h"

#include <algorithm>
#include <cmath>

namespace varnix {
namespace {

// The first tint shader of the registry that sits on `surface` tints the instance. The registry
// is read without the lock: shaders are made and destroyed only outside rendering.
void tint(SurfaceSample& sample, LWSurfaceID surface, double random) {
    for (const SurfaceTint* shader : tintShaderRegistry) {
        if (shader->tintedSurface() != surface) continue;
        double colour[3];
        sample.colour.store(colour);
        shader->tintInstance(colour, random);
        sample.colour = Colour::from(colour);
        return;
    }
}

void sampleInstanceHit(RTreeObjectIntersect& hit, const ShadingHostFunctions& host,
                       SurfaceSample& sample) {
    hit.fillLWPMicroPolygon(host);
    const LWSurfaceID surface = hit.micropol.srfID;
    evaluateSurface(sample, surface, hit.micropol, hit.spotSlope);
    tint(sample, surface, hit.transform.random);
}

void sampleHostHit(const HostSurfaceHit& hit, SurfaceSample& sample) {
    const LWShaderAccess& a = hit.access;
    sample = SurfaceSample{};
    sample.alphaOption = 2;
    sample.alpha = 1.0 - a.transparency;
    sample.distance = hit.distance;
    sample.position = fromArray(a.wPos);
    sample.normal = fromArray(a.wNorm);
    sample.colour = Colour::from(a.color);
    sample.luminosity = a.luminous;
    sample.diffuse = a.diffuse;
    sample.specularity = a.specular;
    sample.reflectivity = a.mirror;
    sample.transparency = a.transparency;
    sample.ior = a.eta;
    // The host keeps roughness = 1 / exponent; glossiness is the exponent's place on 4 .. 4096.
    sample.exponent = 1.0 / a.roughness;
    sample.glossiness = std::log(sample.exponent / 4.0) / std::log(1024.0);
    sample.spotSize = hit.spotSize;
    sample.spotSlope = hit.spotSlope;
    sample.object = a.objID;
    sample.reflectionTraced = 1;
    sample.refractionTraced = 1;
}

} // namespace

void sampleHit(RayHit& hit, const ShadingHostFunctions& host, SurfaceSample& sample) {
    if (auto* instanceHit = objectHitOf(hit)) {
        sampleInstanceHit(*instanceHit, host, sample);
    } else if (const auto* hostHit = dynamic_cast<const HostSurfaceHit*>(&hit)) {
        sampleHostHit(*hostHit, sample);
    } else {
        sample = SurfaceSample{};
    }
}

Colour transmissionOf(const SurfaceSample& sample) {
    return tintedWhite(sample.colour, sample.colorFilter) * sample.transparency;
}

bool shadowThroughInstances(const InstanceSets& sets, RayQuery& ray,
                            const ShadingHostFunctions& host, Colour& through, double& nearest) {
    ray.shadowRay = true;
    nearest = ray.farDistance;
    if (sets.opaque && sets.opaque->anyHit(ray)) {
        through = {};
        return true;
    }
    HitList hits;
    if (sets.refractive) sets.refractive->collectHits(hits, ray);
    if (sets.seeThrough) sets.seeThrough->collectHits(hits, ray);
    if (hits.empty()) return false;
    through = Colour::grey(1.0);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        nearest = std::min(nearest, hits[i].distance);
        SurfaceSample sample;
        sampleHit(hits[i], host, sample);
        through = through * transmissionOf(sample);
    }
    return true;
}

} // namespace varnix
