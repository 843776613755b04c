#include "refhost/services/host_records.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "refhost/scene/backdrop_color.h"
#include "refhost/scene/host_handles.h"
#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/services/service_host.h"
#include "refhost/services/zero_stub.h"

namespace refhost {

namespace {

LWItemID renderCamera(LWTime) {
    ServiceHost* host = ServiceHost::current();
    return host ? toItemHandle(host->scene().currentCamera) : LWITEM_NULL;
}

int renderOptions(const RenderOptions& r) {
    return (r.rayTraceShadows ? LWROPT_SHADOWTRACE : 0) |
           (r.rayTraceReflection ? LWROPT_REFLECTTRACE : 0) |
           (r.rayTraceRefraction ? LWROPT_REFRACTTRACE : 0) |
           (r.rayTraceTransparency ? LWROPT_RTTRANSPARENCY : 0) |
           (r.radiosity ? LWROPT_RADIOSITY : 0) | (r.caustics ? LWROPT_CAUSTICS : 0);
}

void put(double* out, Vec3 v) {
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

const Backdrop* currentBackdrop() {
    ServiceHost* host = ServiceHost::current();
    return host ? &host->scene().backdrop : nullptr;
}

const Fog* currentFog() {
    ServiceHost* host = ServiceHost::current();
    return host ? &host->scene().fog : nullptr;
}

void backdropAlongRay(LWTime, const double ray[3], double color[3]) {
    const Backdrop* b = currentBackdrop();
    if (!b) return put(color, {});
    put(color, refhost::backdropColor(*b, ray ? Vec3{ray[0], ray[1], ray[2]} : Vec3{}));
}

void backdropColors(LWTime, double zenith[3], double sky[3], double ground[3], double nadir[3]) {
    const Backdrop* b = currentBackdrop();
    bool solid = b && !b->gradient;
    put(zenith, b ? (solid ? b->color : b->zenith) : Vec3{});
    put(sky, b ? b->sky : Vec3{});
    put(ground, b ? b->ground : Vec3{});
    put(nadir, b ? b->nadir : Vec3{});
}

void backdropSqueeze(LWTime, double* sky, double* ground) {
    const Backdrop* b = currentBackdrop();
    if (sky) *sky = b ? b->skySqueeze : 0.0;
    if (ground) *ground = b ? b->groundSqueeze : 0.0;
}

double fogMinDist(LWTime) {
    const Fog* f = currentFog();
    return f ? f->minDistance : 0.0;
}

double fogMaxDist(LWTime) {
    const Fog* f = currentFog();
    return f ? f->maxDistance : 0.0;
}

double fogMinAmt(LWTime) {
    const Fog* f = currentFog();
    return f ? f->minAmount : 0.0;
}

double fogMaxAmt(LWTime) {
    const Fog* f = currentFog();
    return f ? f->maxAmount : 0.0;
}

void fogColor(LWTime, double color[3]) {
    const Fog* f = currentFog();
    put(color, f ? f->color : Vec3{});
}

} // namespace

HostRecords::HostRecords() {
    stubOut(interface_.itemFlags);
    stubOut(interface_.schemaPos);
    stubOut(interface_.itemVis);
    stubOut(interface_.itemColor);
    interface_.selItems = noSelection_;
    backdrop_.backdrop = backdropAlongRay;
    backdrop_.color = backdropColors;
    backdrop_.squeeze = backdropSqueeze;
    fog_.minDist = fogMinDist;
    fog_.maxDist = fogMaxDist;
    fog_.minAmt = fogMinAmt;
    fog_.maxAmt = fogMaxAmt;
    fog_.color = fogColor;
}

LWSceneInfo* HostRecords::sceneInfo(const ServiceHost& host) {
    const Scene& s = host.scene();
    sceneName_ = host.sceneName();
    sceneFile_ = host.sceneFile();
    LWSceneInfo& r = scene_;
    r.name = sceneName_.c_str();
    r.filename = sceneFile_.empty() ? nullptr : sceneFile_.c_str();
    r.numPoints = 0;
    r.numPolygons = 0;
    for (const auto& it : s.items(ItemType::Object)) {
        if (auto mesh = cageMesh(*it)) {
            r.numPoints += static_cast<int>(mesh->points.size());
            r.numPolygons += static_cast<int>(mesh->polygons.size());
        }
    }
    r.renderType = static_cast<int>(s.render.mode);
    r.renderOpts = renderOptions(s.render);
    r.frameStart = s.firstFrame;
    r.frameEnd = s.lastFrame;
    r.frameStep = s.frameStep;
    r.framesPerSecond = s.framesPerSecond;
    CameraProperties camera;
    if (const Item* c = s.item(s.currentCamera); c && c->type == ItemType::Camera)
        camera = c->camera;
    r.frameWidth = camera.frameWidth;
    r.frameHeight = camera.frameHeight;
    r.pixelAspect = camera.pixelAspect;
    if (camera.depthOfField) r.renderOpts |= LWROPT_DEPTHOFFIELD;
    if (camera.motionBlur) r.renderOpts |= LWROPT_MOTIONBLUR;
    r.maxSamplesPerPixel = std::clamp(camera.antialiasing, 1, 35);
    r.minSamplesPerPixel = std::clamp(camera.samplesPerPixel, 1, r.maxSamplesPerPixel);
    r.antialiasing = r.maxSamplesPerPixel > 1 ? 1 : 0;
    r.limitedRegion[0] = 0;
    r.limitedRegion[1] = 0;
    r.limitedRegion[2] = camera.frameWidth - 1;
    r.limitedRegion[3] = camera.frameHeight - 1;
    r.recursionDepth = s.render.recursionLimit;
    r.renderCamera = renderCamera;
    r.numThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    r.loadInProgress = 0;
    return &r;
}

LWTimeInfo* HostRecords::timeInfo(const ServiceHost& host) {
    time_.time = host.time();
    time_.frame = host.frame();
    return &time_;
}

LWCompInfo* HostRecords::compInfo() {
    comp_ = LWCompInfo{};
    return &comp_;
}

LWInterfaceInfo* HostRecords::interfaceInfo(const ServiceHost& host) {
    const Scene& s = host.scene();
    interface_.curTime = host.time();
    interface_.previewStart = s.firstFrame;
    interface_.previewEnd = s.lastFrame;
    interface_.previewStep = s.frameStep;
    return &interface_;
}

LWBackdropInfo* HostRecords::backdropInfo(const ServiceHost& host) {
    backdrop_.type = host.scene().backdrop.gradient ? LWBACK_GRADIENT : LWBACK_SOLID;
    return &backdrop_;
}

LWFogInfo* HostRecords::fogInfo(const ServiceHost& host) {
    FogType t = host.scene().fog.type;
    // The host's realistic fog has no counterpart in the record's types; report it as linear.
    fog_.type = t == FogType::Realistic ? LWFOG_LINEAR : static_cast<int>(t);
    fog_.flags = host.scene().fog.backdropFog ? LWFOGF_BACKGROUND : 0;
    return &fog_;
}

} // namespace refhost
