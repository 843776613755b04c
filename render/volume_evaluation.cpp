#include "render/volume_evaluation.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/hit_sample.h"
#include "render/render_state.h"
#include "render/shade_hit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnix {

double footprintScale(int maxSamplesPerPixel) {
    if (maxSamplesPerPixel == 35) return 1.0;
    return 1.0 / std::sqrt(static_cast<double>(std::clamp(maxSamplesPerPixel, 1, 17)));
}

bool applies(const char* serverClass) {
    const LWItemInfo* items = hostServices.itemInfo;
    if (!items || !items->server) return false;
    for (int index = 1;; ++index) {
        const char* name = items->server(LWITEM_NULL, serverClass, index);
        if (!name) return false;
        if (std::strcmp(name, "Varnix") != 0) continue;
        const unsigned int flags =
            items->serverFlags ? items->serverFlags(LWITEM_NULL, serverClass, index) : 0u;
        if (!(flags & LWSRVF_DISABLED)) return true;
    }
}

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

bool pixelFilterShading() { return pixelFilterNesting.load() > 0; }

// Hit distances are measured from the query's start, 0.01 before the near clip; samples are
// placed along the segment from its origin, as the host reads them.
double shadowRay(LWVolumeAccess& access, RayQuery& ray, const InstanceSets& sets, double start,
                 double width) {
    ray.shadowRay = true;
    if (sets.opaque && sets.opaque->anyHit(ray)) return addFarSample(access, width);
    HitList hits;
    if (sets.refractive) sets.refractive->collectHits(hits, ray);
    if (sets.seeThrough) sets.seeThrough->collectHits(hits, ray);
    if (hits.empty()) return access.farClip;

    const ShadingHostFunctions host = hostFunctionsOf(access);
    Colour through = Colour::grey(1.0);
    double nearest = access.farClip;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        nearest = std::min(nearest, hits[i].distance + start);
        SurfaceSample sample;
        sampleHit(hits[i], host, sample);
        through = through * transmissionOf(sample);
    }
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
    auto shadeLayer = [&](RayHit& hit, const InstancePath& path) {
        SurfaceSample sample;
        sampleHit(hit, host, sample);
        const TraceContext context(sets, path, host, 0, scene);
        compositing.incomingCoverage = compositing.coverage;
        compositing.behind =
            shadeHit(sample, toViewer, 1.0, firstHitBudget, context, compositing);
        nearestLayer = sample.distance;
    };
    if (hits.nearest) {
        auto& hit = static_cast<RTreeObjectIntersect&>(*hits.nearest);
        shadeLayer(hit, hit.path);
    }
    sortFarthestFirst(hits.seeThrough);
    for (std::size_t i = 0; i < hits.seeThrough.size(); ++i) {
        auto& hit = static_cast<RTreeObjectIntersect&>(hits.seeThrough[i]);
        shadeLayer(hit, hit.path);
    }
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
