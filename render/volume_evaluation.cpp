#include "render/volume_evaluation.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/applied_servers.h"
#include "render/hit_sample.h"
#include "render/render_state.h"
#include "render/shade_hit.h"
#include "shading_model/ray_footprint.h"

#include <algorithm>
#include <cmath>

namespace varnix {

namespace {

constexpr double kHidingOpacity = 1e6; // optical depth that hides everything behind a sample

ShadingHostFunctions hostFunctionsOf(const LWVolumeAccess& access) {
    return {access.illuminate, access.rayTrace, access.rayCast, access.rayShade};
}

void addSample(LWVolumeAccess& access, double distance, double stride, const double opacity[3],
               Colour colour) {
    LWVolumeSample sample{};
    sample.dist = distance;
    sample.stride = stride;
    for (int c = 0; c < 3; ++c)
        sample.opacity[c] = opacity[c];
    colour.store(sample.color);
    access.addSample(access.ray, &sample);
}

// The segment's far sample: just before its end, hiding what lies behind.
double addFarSample(LWVolumeAccess& access, double width) {
    const double opaque[3] = {kHidingOpacity, kHidingOpacity, kHidingOpacity};
    const double distance = access.farClip - width;
    addSample(access, distance, width, opaque, {});
    return distance;
}

bool pixelFilterShading() { return pixelFilterNesting.raised(); }

// Hit distances are measured from the query's start, 0.01 before the near clip; samples are
// placed along the segment from its origin, as the host reads them.
double shadowRay(LWVolumeAccess& access, RayQuery& ray, const InstanceSets& sets, double start,
                 double width) {
    Colour through;
    double nearestHit = 0.0;
    if (!shadowThroughInstances(sets, ray, hostFunctionsOf(access), through, nearestHit))
        return access.farClip;
    const double nearest = std::min(access.farClip, nearestHit + start);
    if (through.r == 0.0 && through.g == 0.0 && through.b == 0.0)
        return addFarSample(access, width);
    const double opacity[3] = {-std::log(through.r), -std::log(through.g), -std::log(through.b)};
    addSample(access, nearest, std::min(access.farClip - nearest, width), opacity, {});
    return nearest;
}

double colourRay(LWVolumeAccess& access, RayQuery& ray, const InstanceSets& sets, double start,
                 double width, const PassFacts& pass) {
    if (justCastShadows) return access.farClip;
    const bool cameraRay = !(access.flags & LWVEF_RAYTRACE);
    if (cameraRay && pass.pixelFilterApplies) return access.farClip;
    const ShadingScene& scene = pass.scene;

    ColourRayHits hits;
    findColourHits(sets, ray, hits);
    if (hits.empty()) return access.farClip;

    const ShadingHostFunctions host = hostFunctionsOf(access);
    const Vec3 toViewer{-access.dir[0], -access.dir[1], -access.dir[2]};
    Compositing compositing{0.0, Colour::from(access.rayColor), 0.0};
    double nearestLayer = access.farClip;
    forEachLayerBackToFront(hits, [&](RayHit& layer, bool) {
        auto& hit = static_cast<RTreeObjectIntersect&>(layer);
        SurfaceSample sample;
        sampleHit(hit, host, sample);
        const ModuleTracer context(sets, hit.path, host, 0, scene);
        compositing.incomingCoverage = compositing.coverage;
        compositing.behind =
            shadeHit(sample, toViewer, 1.0, firstHitBudget, context, compositing);
        nearestLayer = sample.distance;
    });
    const double opaque[3] = {kHidingOpacity, kHidingOpacity, kHidingOpacity};
    const double sampleDistance = nearestLayer + start;
    addSample(access, sampleDistance, std::min(access.farClip - sampleDistance, width), opaque,
              compositing.behind);
    return nearestLayer + access.nearClip;
}

} // namespace

double evaluateVolume(LWVolumeAccess& access, const InstanceSets& sets) {
    if (pixelFilterShading()) return access.farClip;
    return evaluateVolume(access, sets, PassFacts::read());
}

double evaluateVolume(LWVolumeAccess& access, const InstanceSets& sets, const PassFacts& pass) {
    if (pixelFilterShading()) return access.farClip;

    // The segment starts 0.01 before the near clip and ends 0.01 after the far clip.
    const double start = access.nearClip - 0.01;
    const double origin[3] = {access.o[0] + access.dir[0] * start,
                              access.o[1] + access.dir[1] * start,
                              access.o[2] + access.dir[2] * start};
    RayQuery ray = makeRay(origin, access.dir, access.farClip - access.nearClip + 0.01);
    ray.sourceItem = access.source;
    ray.spotSlope = footprintScale(pass.maxSamplesPerPixel) * access.frustum * 0.5;
    const double width = 0.001 * (access.farClip - access.nearClip);
    if (!(access.flags & LWVEF_COLOR)) return shadowRay(access, ray, sets, start, width);
    return colourRay(access, ray, sets, start, width, pass);
}

} // namespace varnix
