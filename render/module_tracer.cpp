/*
 * Gathers the scene's settings from the host and sends rays on behalf of a shaded hit. Shadow rays
 * go to the instances alone, while secondary rays ask the host's geometry first and then look for
 * instances in front of what it found. The layers met are shaded back to front, each by a tracer
 * one level deeper, and that nesting is what the depth limit ends. The tracer borrows its path and
 * scene by reference, so both must outlive it.
 */
#include "render/module_tracer.h"

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwraytrace.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/hit_sample.h"
#include "render/render_state.h"
#include "render/shade_hit.h"

#include <algorithm>

namespace varnix {

ShadingScene ShadingScene::fromHost() {
    ShadingScene scene;
    // The time is set first because the fog values and the lights below are evaluated at it.
    if (const LWTimeInfo* t = hostServices.timeInfo) scene.time = t->time;
    if (const LWSceneInfo* s = hostServices.sceneInfo) {
        scene.renderOptions = s->renderOpts;
        scene.recursionDepth = s->recursionDepth;
    }
    if (const LWFogInfo* f = hostServices.fogInfo) {
        Fog& fog = scene.fog;
        fog.type = f->type;
        fog.backdropColour = (f->flags & LWFOGF_BACKGROUND) != 0;
        // Without fog the ranges, amounts and colour keep their defaults, and the host's functions
        // for them are not called.
        if (fog.type != LWFOG_NONE) {
            fog.minDistance = f->minDist(scene.time);
            fog.maxDistance = f->maxDist(scene.time);
            fog.minAmount = f->minAmt(scene.time);
            fog.maxAmount = f->maxAmt(scene.time);
            double colour[3] = {0, 0, 0};
            f->color(scene.time, colour);
            fog.colour = Colour::from(colour);
        }
    }
    scene.lights = activeLights(scene.time);
    return scene;
}

bool ShadingScene::tracesShadows() const {
    return renderOptions & LWROPT_SHADOWTRACE;
}
bool ShadingScene::tracesReflections() const {
    return renderOptions & LWROPT_REFLECTTRACE;
}
bool ShadingScene::tracesRefractions() const {
    return renderOptions & LWROPT_REFRACTTRACE;
}

Colour ShadingScene::backdrop(Vec3 direction) const {
    const LWBackdropInfo* b = hostServices.backdropInfo;
    if (!b || !b->backdrop) return {};
    const double ray[3] = {direction.x, direction.y, direction.z};
    double colour[3] = {0, 0, 0};
    b->backdrop(time, ray, colour);
    return Colour::from(colour);
}

Colour ShadingScene::fogColour(Vec3 direction) const {
    return fog.backdropColour ? backdrop(direction) : fog.colour;
}

namespace {

// Lowers the pixel filter's nesting count by one for the lifetime of the object, when it is above
// zero, and raises it again after.
class NestingLift {
public:
    // The value returned by the lowering records what was done and is handed back on destruction,
    // so the count is restored even if an exception passes through.
    NestingLift() : lift_(pixelFilterNesting.lowerIfRaised()) {}
    ~NestingLift() { pixelFilterNesting.raiseAfter(lift_); }
    NestingLift(const NestingLift&) = delete;
    NestingLift& operator=(const NestingLift&) = delete;

private:
    const NestingCount::Lift lift_;
};

RayQuery queryFrom(Vec3 origin, Vec3 direction, double farDistance) {
    double o[3], d[3];
    toArray(origin, o);
    toArray(direction, d);
    RayQuery ray = makeRay(o, d, farDistance);
    return ray;
}

} // namespace

bool ModuleTracer::illuminateIndirect(LWItemID pseudoLight, Vec3 position, Colour& colour) const {
    if (!host_.illuminate) return false;
    // Has to be alive during the host's call below, since the host's indirect rays are sent from
    // inside it. illuminateLight() does without it.
    NestingLift lift;
    double p[3], direction[3] = {0, 0, 0}, c[3] = {0, 0, 0};
    toArray(position, p);
    const int lit = host_.illuminate(pseudoLight, p, direction, c);
    colour = Colour::from(c);
    return lit != 0;
}

bool ModuleTracer::illuminateRadiosity(Vec3 position, Colour& colour) const {
    return illuminateIndirect(LWITEM_RADIOSITY, position, colour);
}

bool ModuleTracer::illuminateCaustics(Vec3 position, Colour& colour) const {
    return illuminateIndirect(LWITEM_CAUSTICS, position, colour);
}

bool ModuleTracer::illuminateLight(LWItemID light, Vec3 position, Vec3& travel,
                                   Colour& colour) const {
    if (!host_.illuminate) return false;
    double p[3], direction[3] = {0, 0, 0}, c[3] = {0, 0, 0};
    toArray(position, p);
    const int lit = host_.illuminate(light, p, direction, c);
    // `travel` runs from the light towards the point, so callers reverse it to get the direction
    // to the light. Both outputs are written even when the result is false.
    travel = {direction[0], direction[1], direction[2]};
    colour = Colour::from(c);
    return lit > 0;
}

bool ModuleTracer::shadowTransmission(LWItemID light, Vec3 origin, Vec3 direction,
                                      double farDistance, double spotSize, double footprint,
                                      Colour& transmission) const {
    if (!scene_.tracesShadows()) return false;
    RayQuery ray = queryFrom(origin, direction, farDistance);
    ray.sourceItem = light;
    ray.spotBase = spotSize;
    ray.spotSlope = footprint;
    // Names the instance the ray leaves, so that the surface does not shadow itself.
    ray.sourcePath = path_;
    double nearest = 0.0;
    return shadowThroughInstances(sets_, ray, host_, transmission, nearest);
}

namespace {

// The instance path of a hit: an instance hit's own, or for a host surface one that names its
// object and no instance.
InstancePath pathOf(const RayHit& hit) {
    if (const auto* instanceHit = objectHitOf(hit)) return instanceHit->path;
    InstancePath path;
    if (const auto* hostHit = dynamic_cast<const HostSurfaceHit*>(&hit))
        path.object = hostHit->access.objID;
    return path;
}

} // namespace

bool ModuleTracer::traceRay(const TracedRay& traced, Colour& colour, double& coverage,
                            int budget) const {
    coverage = 0.0;
    const int depthLimit = std::min(scene_.recursionDepth, maxTraceDepth);
    // With a recursion depth of 4, hits at depths 0 to 2 may send rays and a hit at depth 3 may
    // not. A depth of 1 allows no secondary rays at all.
    if (depth_ + 1 >= depthLimit) return false;
    if (traced.flags == LWRT_REFLECTION && !scene_.tracesReflections()) return false;
    if (traced.flags == LWRT_REFRACTION && !scene_.tracesRefractions()) return false;

    RayQuery ray = queryFrom(traced.origin, traced.direction, traced.farDistance);
    ray.spotBase = traced.spotSize;
    ray.spotSlope = traced.spotSlope;
    ray.sourcePath = path_;

    ColourRayHits hits;
    if (host_.rayShade) {
        // On the heap because the hit may become `hits.nearest`, which owns what it holds;
        // rayShade fills the record in place.
        auto hostHit = std::make_unique<HostSurfaceHit>();
        double o[3], d[3];
        toArray(traced.origin, o);
        toArray(traced.direction, d);
        const double distance = host_.rayShade(o, d, &hostHit->access);
        if (distance > 0.0 && distance < ray.farDistance) {
            hostHit->distance = distance;
            // The footprint widens along the ray: a size of 0.1 and a slope of 0.02 give 0.3 at
            // distance 10.
            hostHit->spotSize = traced.spotSize + distance * traced.spotSlope;
            hostHit->spotSlope = traced.spotSlope;
            // Shortening the ray here lets findColourHits() replace the host's surface just when
            // an instance lies in front of it.
            ray.farDistance = distance;
            hits.nearest = std::move(hostHit);
        }
    }
    findColourHits(sets_, ray, hits);
    if (hits.empty()) return false;

    const Vec3 toViewer = traced.direction * -1.0;
    // Starts from the caller's colour, so whatever the first layer lets through shows what the
    // caller passed in.
    Compositing compositing{0.0, colour, 0.0};
    forEachLayerBackToFront(hits, [&](RayHit& hit, bool nearest) {
        SurfaceSample sample;
        sampleHit(hit, host_, sample);
        // Set after sampleHit(), which resets the whole sample for a host surface and would wipe
        // it out.
        sample.extraDistance = traced.pathDistance;
        compositing.incomingCoverage = nearest ? compositing.coverage : 1.0;
        // The deeper tracer refers to the temporary path, which lives until this statement ends.
        // Keeping that tracer in a variable would leave it with a dangling reference.
        compositing.behind =
            shadeHit(sample, toViewer, 1.0, budget, deeper(pathOf(hit)), compositing);
    });
    colour = compositing.behind;
    coverage = compositing.coverage;
    return true;
}

} // namespace varnix
