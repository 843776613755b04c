#include "render/pixel_evaluation.h"

#include "framework/host/lwhandler.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "render/item_vectors.h"
#include "render/applied_servers.h"
#include "render/hit_sample.h"
#include "render/render_state.h"
#include "render/shade_hit.h"
#include "shading_model/lens_offsets.h"
#include "shading_model/ray_footprint.h"

#include <algorithm>
#include <cmath>

namespace varnix {

PixelCamera PixelCamera::read(int passIndex) {
    PixelCamera c;
    const LWSceneInfo* scene = hostServices.sceneInfo;
    const LWCameraInfo* cameras = hostServices.cameraInfo;
    const LWItemInfo* items = hostServices.itemInfo;
    if (!scene || !scene->renderCamera || !cameras || !items) return c;
    const double time = hostServices.timeInfo ? hostServices.timeInfo->time : 0.0;
    const LWItemID camera = scene->renderCamera(time);
    if (!camera) return c;

    auto param = [&](LWItemParam which) { return itemVector(*items, camera, which, time); };
    c.right = param(LWIP_RIGHT);
    c.up = param(LWIP_UP);
    c.forward = param(LWIP_FORWARD);
    c.zoom = cameras->zoomFactor(camera, time);
    if (!(c.zoom >= 1e-10)) c.zoom = 1e-10;
    c.focalDistance = cameras->focalDistance(camera, time);
    int width = 0, height = 0;
    cameras->resolution(camera, &width, &height);
    c.width = width;
    c.height = height;
    c.pixelAspect = cameras->pixelAspect(camera, time);
    c.position = param(LWIP_W_POSITION);
    if (scene->renderOpts & LWROPT_DEPTHOFFIELD) {
        const LensOffset lens = lensOffset(scene->maxSamplesPerPixel, passIndex);
        const double aperture =
            cameras->focalLength(camera, time) / cameras->fStop(camera, time) * 0.001;
        // An f-stop of 0 (or one that underflows the division) gives no lens a ray can leave.
        if (std::isfinite(aperture)) {
            c.lensShift =
                normalize(c.right) * (aperture * lens.x) + normalize(c.up) * (aperture * lens.y);
            c.depthOfField = true;
        }
    }
    double hfov = 0.0, vfov = 0.0;
    cameras->fovAngles(camera, time, &hfov, &vfov);
    c.spotSlope = std::tan(hfov / 2.0) * footprintScale(scene->maxSamplesPerPixel) / c.width;
    c.valid = width > 0 && height > 0;
    return c;
}

CameraRay PixelCamera::ray(double sx, double sy) const {
    CameraRay ray;
    if (!valid) return ray;
    const double w = width, h = height, fd = focalDistance;
    const Vec3 R = right, U = up, F = forward;
    const double u = (sx + 0.5 - w / 2.0) * pixelAspect / (h / 2.0);
    const double v = (h / 2.0 - sy - 0.5) / (h / 2.0);
    Vec3 D = F * fd + U * (v * fd / zoom) + R * (u * fd / zoom);
    ray.origin = position;
    if (depthOfField) {
        ray.origin = ray.origin + lensShift;
        D = D - lensShift;
    }
    ray.direction = normalize(D);
    ray.forward = normalize(F);
    ray.spotSlope = spotSlope;
    // A camera ray that is not finite everywhere is no ray the host could trace for shading.
    const auto finite = [](const Vec3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    ray.valid = finite(ray.origin) && finite(ray.direction);
    return ray;
}

CameraRay pixelCameraRay(double sx, double sy, int passIndex) {
    return PixelCamera::read(passIndex).ray(sx, sy);
}

namespace {

// Raises the pixel filter's nesting count for the lifetime of the object, so that the host's rays
// traced while this pixel shades do not meet the instances a second time through the volumetric
// handler.
class NestingHold {
public:
    NestingHold() { pixelFilterNesting.raise(); }
    ~NestingHold() { pixelFilterNesting.lower(); }
    NestingHold(const NestingHold&) = delete;
    NestingHold& operator=(const NestingHold&) = delete;
};

// The host's depth as the far distance along `ray`: depth is measured along the camera's forward
// axis. A depth that is not a positive number bounds nothing the ray could meet.
double farDistanceOf(const LWPixelAccess& access, const CameraRay& ray) {
    float depth = 0.0f;
    access.getVal(LWBUF_DEPTH, 1, &depth);
    const double along = dot(ray.forward, ray.direction);
    if (!(depth > 0.0f) || !(along > 0.0)) return 0.0;
    const double distance = depth / along;
    return std::isfinite(distance) ? std::min(distance, unboundedDistance) : unboundedDistance;
}

} // namespace

void evaluatePixel(const LWPixelAccess& access, int passIndex, const InstanceSets& sets) {
    if (justCastShadows) return;
    evaluatePixel(access, PassFacts::read(), PixelCamera::read(passIndex), sets);
}

void evaluatePixel(const LWPixelAccess& access, const PassFacts& pass, const PixelCamera& pixels,
                   const InstanceSets& sets) {
    if (justCastShadows || !pass.volumetricApplies) return;
    const CameraRay camera = pixels.ray(access.sx, access.sy);
    if (!camera.valid) return;
    const double farDistance = farDistanceOf(access, camera);
    if (!(farDistance > 0.0)) return;

    const double origin[3] = {camera.origin.x, camera.origin.y, camera.origin.z};
    const double direction[3] = {camera.direction.x, camera.direction.y, camera.direction.z};
    RayQuery ray = makeRay(origin, direction, farDistance);
    ray.spotSlope = camera.spotSlope;
    ColourRayHits hits;
    findColourHits(sets, ray, hits);
    if (hits.empty()) return;

    float alpha = 0.0f, colour[3] = {0, 0, 0};
    access.getVal(LWBUF_ALPHA, 1, &alpha);
    access.getVal(LWBUF_RED, 3, colour);
    const ShadingHostFunctions host{access.illuminate, access.rayTrace, access.rayCast,
                                    access.rayShade};
    const ShadingScene& scene = pass.scene;
    const Vec3 toViewer = camera.direction * -1.0;
    Compositing compositing{alpha, {colour[0], colour[1], colour[2]}, alpha};
    double nearestLayer = farDistance;
    {
        NestingHold hold;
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
    }

    const float out[3] = {static_cast<float>(compositing.behind.r),
                          static_cast<float>(compositing.behind.g),
                          static_cast<float>(compositing.behind.b)};
    const double covered = std::isfinite(compositing.coverage) ? compositing.coverage : 0.0;
    const float coverage = static_cast<float>(std::clamp(covered, 0.0, 1.0));
    const float depth = static_cast<float>(nearestLayer * dot(camera.forward, camera.direction));
    access.setVal(LWBUF_RED, 3, out);
    access.setVal(LWBUF_ALPHA, 1, &coverage);
    access.setVal(LWBUF_DEPTH, 1, &depth);
}

} // namespace varnix
