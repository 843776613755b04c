#include "refhost/render/scene_tracer.h"

#include <algorithm>
#include <cmath>

#include "framework/host/lwrender.h"
#include "framework/host/lwvolume.h"
#include "refhost/render/micropolygon_fill.h"
#include "refhost/render/ray_functions.h"
#include "refhost/render/shader_access.h"
#include "refhost/scene/backdrop_color.h"
#include "refhost/scene/host_handles.h"
#include "refhost/shading/light_contribution.h"
#include "refhost/shading/shade_hit.h"
#include "refhost/shading/shading_math.h"
#include "refhost/shading/surface_evaluation.h"

namespace refhost::render {

namespace {

thread_local RayCounts tlsRays;

constexpr double kFar = 1e14;

int volumeKindOf(int rayFlags) {
    return rayFlags & LWRT_REFRACTION ? LWVOLF_REFRACTIONS : LWVOLF_REFLECTIONS;
}

double meanOf(Vec3 v) { return (v.x + v.y + v.z) / 3.0; }

} // namespace

SceneTracer::SceneTracer(TracerInputs inputs)
    : in_(std::move(inputs)), functions_(hostRayFunctions()) {}

RayCounts SceneTracer::takeRayCounts() {
    const RayCounts n = tlsRays;
    tlsRays = {};
    return n;
}

namespace {

void logRay(RayLog* log, Vec3 origin, Vec3 direction, double tnear, double tfar, bool occlusion) {
    if (!log) return;
    LoggedRay r{{static_cast<float>(origin.x), static_cast<float>(origin.y),
                 static_cast<float>(origin.z)},
                {static_cast<float>(direction.x), static_cast<float>(direction.y),
                 static_cast<float>(direction.z)},
                static_cast<float>(tnear),
                static_cast<float>(tfar),
                occlusion};
    log->add(r);
}

} // namespace

double SceneTracer::tnearAt(Vec3 p) const {
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return 1e-6 * scale;
}

PixelSample SceneTracer::cameraRay(const CameraRay& ray) const {
    RayState r;
    r.origin = ray.origin;
    r.direction = ray.direction;
    r.kind = RayKind::Camera;
    r.spotSlope = in_.spotSlope;
    const Traced t = trace(r, backdropColor(in_.settings.backdrop, ray.direction));
    return {t.colour, t.coverage, t.hit ? t.distance : kFar};
}

SceneTracer::Traced SceneTracer::trace(const RayState& r, Vec3 environment) const {
    if (r.kind == RayKind::Camera)
        ++tlsRays.camera;
    else if (r.rayFlags & LWRT_REFRACTION)
        ++tlsRays.refraction;
    else
        ++tlsRays.reflection;
    GeometryHit hit;
    const double tnear = r.kind == RayKind::Camera ? 0.0 : tnearAt(r.origin);
    logRay(in_.log, r.origin, r.direction, tnear, kFar, false);
    const bool found =
        in_.geometry->nearest(r.origin, r.direction, tnear, kFar, r.kind, r.exclude, hit);
    Traced result = found ? shadeHit(r, hit, environment) : Traced{environment, 0.0, kFar, false};
    if (!in_.volumes || in_.volumes->empty()) return result;

    Segment s;
    s.origin = r.origin;
    s.direction = r.direction;
    s.farClip = found ? hit.distance : kFar;
    s.flags = LWVEF_COLOR | (r.kind == RayKind::Camera ? 0 : LWVEF_RAYTRACE);
    s.rayKind = r.kind == RayKind::Camera ? 0 : volumeKindOf(r.rayFlags);
    s.source = r.kind == RayKind::Camera ? in_.camera : kNullItem;
    s.rayColor = result.colour;
    s.frustum = in_.frustum;
    s.pathDistance = r.pathDistance;
    s.bounces = r.depth;
    RayScope scope(this, r.depth);
    const SegmentResult v = in_.volumes->evaluate(s);
    if (!v.anySample) return result;
    result.colour = v.over(result.colour);
    result.coverage = 1.0 - meanOf(v.transmittance) * (1.0 - result.coverage);
    if (v.opaqueDistance >= 0.0 && v.opaqueDistance < result.distance)
        result.distance = v.opaqueDistance;
    result.hit = true;
    return result;
}

shading::SurfaceSample SceneTracer::sampleOf(const RayState& r, const GeometryHit& hit,
                                             LWMicropol& mp) const {
    const HostObject& o = in_.geometry->objects()[static_cast<std::size_t>(hit.object)];
    fillMicropolygon(*in_.geometry, hit, r.origin, r.direction, hit.distance * r.spotSlope, mp);
    functions_.copyTo(mp);
    mp.bounces = r.depth;
    shading::SurfacePoint point;
    point.surface = o.surfaces[hit.polygon];
    point.object = o.item;
    point.mesh = o.mesh.get();
    point.polygon = static_cast<int>(hit.polygon);
    point.time = in_.settings.time;
    point.spotSlope = r.spotSlope;
    RayScope scope(this, r.depth); // textures and shaders may call the ray functions
    shading::SurfaceSample s = shading::evaluateSurface(point, mp, *in_.textures);
    s.extraDistance = r.pathDistance;
    if (in_.shaders)
        applyShaders(in_.shaders->of(*point.surface), mp, functions_, r.rayFlags, r.depth, s);
    return s;
}

SceneTracer::Traced SceneTracer::shadeHit(const RayState& r, const GeometryHit& hit,
                                          Vec3 environment) const {
    const HostObject& o = in_.geometry->objects()[static_cast<std::size_t>(hit.object)];
    LWMicropol mp;
    const shading::SurfaceSample s = sampleOf(r, hit, mp);

    // What lies behind a surface that lets light through: the same ray, on past the surface.
    Traced behind{environment, 0.0, kFar, false};
    if ((s.transparency > 0.0 || s.additiveTransparency > 0.0) &&
        r.depth + 1 < in_.settings.render.recursionLimit) {
        RayState next = r;
        next.origin = s.position;
        next.exclude = {hit.object, hit.polygon, false};
        next.depth = r.depth + 1;
        next.pathDistance = r.pathDistance + hit.distance;
        behind = trace(next, environment);
    }

    shading::ShadeInputs in;
    in.view = -r.direction;
    in.currentIor = r.currentIor;
    in.budget = r.budget;
    in.depth = r.depth;
    in.receiver.origin = {hit.object, hit.polygon, o.selfShadow};
    in.receiver.receivesShadows = o.selfShadow || o.receiveShadow;
    in.excludedLights = &o.item->object.excludedLights;
    in.excludesAmbient = o.item->object.excludeRadiosity;
    in.behind = behind.colour;
    in.incomingCoverage = behind.coverage;
    double coverage = behind.coverage;
    const Vec3 colour = shading::shadeHit(s, in, *this, coverage);
    return {colour, coverage, hit.distance, true};
}

bool SceneTracer::hostShadowed(const shading::LightRay& ray) const {
    ++tlsRays.shadow;
    logRay(in_.log, ray.origin, ray.direction, tnearAt(ray.origin), ray.distance, true);
    const QueryExclusion exclude{ray.from.object, ray.from.polygon, !ray.from.selfShadow};
    return in_.geometry->blocked(ray.origin, ray.direction, tnearAt(ray.origin), ray.distance,
                                 exclude);
}

bool SceneTracer::volumeTransmission(const shading::LightState& light,
                                     const shading::LightRay& ray, Vec3& transmission) const {
    if (!in_.volumes || in_.volumes->empty()) return false;
    Segment s;
    s.origin = ray.origin;
    s.direction = ray.direction;
    s.farClip = ray.distance;
    s.flags = LWVEF_OPACITY | LWVEF_RAYTRACE;
    s.rayKind = LWVOLF_SHADOWS;
    s.source = light.id;
    s.frustum = in_.frustum;
    RayScope scope(this, 0);
    const SegmentResult v = in_.volumes->evaluate(s);
    if (!v.anySample) return false;
    transmission = v.transmittance;
    return true;
}

bool SceneTracer::traceRay(const shading::TraceRequest& q, Vec3& colour, double& coverage) const {
    coverage = 0.0;
    const RenderOptions& options = in_.settings.render;
    if (q.depth + 1 >= options.recursionLimit) return false;
    if ((q.rayFlags & LWRT_REFLECTION) && !options.rayTraceReflection) return false;
    if ((q.rayFlags & LWRT_REFRACTION) && !options.rayTraceRefraction) return false;
    RayState r;
    r.origin = q.ray.origin;
    r.direction = q.ray.direction;
    r.kind = RayKind::Secondary;
    r.exclude = {q.ray.from.object, q.ray.from.polygon, false};
    r.depth = q.depth + 1;
    r.budget = std::max(1, q.budget);
    r.rayFlags = q.rayFlags;
    r.spotSlope = q.spotSlope;
    r.pathDistance = q.pathDistance;
    const Traced t = trace(r, colour);
    if (!t.hit) return false;
    colour = t.colour;
    coverage = t.coverage;
    return true;
}

int SceneTracer::illuminate(LWItemID handle, Vec3 position, Vec3& direction, Vec3& colour) const {
    const ItemId id = fromItemHandle(handle);
    direction = {0.0, -1.0, 0.0};
    colour = {};
    if (id == LWITEM_RADIOSITY_NUMBER) {
        colour = in_.settings.ambient; // the flat ambient term, radiosity on or off
        return 1;
    }
    if (id == LWITEM_CAUSTICS_NUMBER) return in_.settings.render.caustics ? 1 : 0;
    for (const shading::LightState& light : in_.lights)
        if (light.id == id)
            return shading::illuminatePoint(light, position, {}, *this, colour, direction) ? 1 : 0;
    return 0;
}

double SceneTracer::rayCast(Vec3 position, Vec3 direction) const {
    ++tlsRays.probe;
    GeometryHit hit;
    const Vec3 d = normalize(direction);
    logRay(in_.log, position, d, tnearAt(position), kFar, false);
    if (!in_.geometry->nearest(position, d, tnearAt(position), kFar, RayKind::Secondary, {}, hit))
        return -1.0;
    return hit.distance;
}

double SceneTracer::rayShade(Vec3 position, Vec3 direction, LWShaderAccess* access,
                             int depth) const {
    ++tlsRays.probe;
    RayState r;
    r.origin = position;
    r.direction = normalize(direction);
    logRay(in_.log, r.origin, r.direction, tnearAt(position), kFar, false);
    r.kind = RayKind::Secondary;
    r.depth = depth + 1;
    r.rayFlags = LWRT_REFLECTION;
    GeometryHit hit;
    if (!in_.geometry->nearest(r.origin, r.direction, tnearAt(position), kFar, r.kind, {}, hit))
        return -1.0;
    if (access) {
        LWMicropol mp;
        const shading::SurfaceSample s = sampleOf(r, hit, mp);
        fillShaderAccess(s, mp, functions_, r.rayFlags, r.depth, *access);
    }
    return hit.distance;
}

double SceneTracer::rayTrace(Vec3 position, Vec3 direction, Vec3& colour, int depth) const {
    const Vec3 d = normalize(direction);
    colour = backdropColor(in_.settings.backdrop, d);
    if (depth + 1 >= in_.settings.render.recursionLimit) return -1.0;
    RayState r;
    r.origin = position;
    r.direction = d;
    r.kind = RayKind::Secondary;
    r.depth = depth + 1;
    r.budget = 16;
    r.rayFlags = LWRT_REFLECTION;
    const Traced t = trace(r, colour);
    colour = t.colour;
    return t.hit ? t.distance : -1.0;
}

} // namespace refhost::render
