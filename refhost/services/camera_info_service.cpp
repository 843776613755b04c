#include "refhost/services/camera_info_service.h"

#include <cmath>

#include "refhost/scene/host_handles.h"
#include "refhost/services/service_host.h"
#include "refhost/services/zero_stub.h"

namespace refhost {

namespace {

const CameraProperties* findCamera(LWItemID id) {
    ServiceHost* host = ServiceHost::current();
    if (!host) return nullptr;
    const Item* it = host->scene().item(fromItemHandle(id));
    return it && it->type == ItemType::Camera ? &it->camera : nullptr;
}

double zoomFactor(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c ? c->zoomFactor : 0.0;
}

double focalLength(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c ? c->zoomFactor * kHalfFilmHeightMm : 0.0;
}

double focalDistance(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c ? c->focalDistance : 0.0;
}

double fStop(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c ? c->fStop : 0.0;
}

void fovAngles(LWItemID camera, LWTime, double* hfov, double* vfov) {
    const CameraProperties* c = findCamera(camera);
    double h = 0.0, v = 0.0;
    if (c && c->zoomFactor > 0.0 && c->frameHeight > 0) {
        double aspect = c->frameWidth * c->pixelAspect / c->frameHeight;
        v = 2.0 * std::atan(1.0 / c->zoomFactor);
        h = 2.0 * std::atan(aspect / c->zoomFactor);
    }
    if (hfov) *hfov = h;
    if (vfov) *vfov = v;
}

double blurLength(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c && c->motionBlur ? c->blurLength : 0.0;
}

unsigned int motionBlur(LWItemID camera) {
    const CameraProperties* c = findCamera(camera);
    return c && c->motionBlur ? unsigned(LWCAMMB_NORMAL) : unsigned(LWCAMMB_OFF);
}

unsigned int flags(LWItemID camera) {
    const CameraProperties* c = findCamera(camera);
    return c && c->depthOfField ? LWCAMF_DOF : 0u;
}

void resolution(LWItemID camera, int* width, int* height) {
    const CameraProperties* c = findCamera(camera);
    if (width) *width = c ? c->frameWidth : 0;
    if (height) *height = c ? c->frameHeight : 0;
}

double pixelAspect(LWItemID camera, LWTime) {
    const CameraProperties* c = findCamera(camera);
    return c ? c->pixelAspect : 0.0;
}

void frameLimits(LWItemID camera, int* x0, int* y0, int* x1, int* y1) {
    const CameraProperties* c = findCamera(camera);
    if (x0) *x0 = 0;
    if (y0) *y0 = 0;
    if (x1) *x1 = c ? c->frameWidth - 1 : 0;
    if (y1) *y1 = c ? c->frameHeight - 1 : 0;
}

int dof(LWItemID camera) {
    const CameraProperties* c = findCamera(camera);
    return c && c->depthOfField ? 1 : 0;
}

int usingGlobal(LWItemID) {
    return 0;
}

LWCameraInfo makeTable() {
    LWCameraInfo t{};
    t.zoomFactor = zoomFactor;
    t.focalLength = focalLength;
    t.focalDistance = focalDistance;
    t.fStop = fStop;
    t.blurLength = blurLength;
    t.fovAngles = fovAngles;
    t.flags = flags;
    t.resolution = resolution;
    t.pixelAspect = pixelAspect;
    stubOut(t.separation);
    t.regionLimits = frameLimits;
    t.maskLimits = frameLimits;
    t.maskColor = [](LWItemID, LWDVector color) {
        if (color) color[0] = color[1] = color[2] = 0.0;
    };
    t.motionBlur = motionBlur;
    stubOut(t.fieldRendering);
    t.dof = dof;
    t.usingGlobalResolution = usingGlobal;
    t.usingGlobalBlur = usingGlobal;
    t.usingGlobalMask = usingGlobal;
    return t;
}

const LWCameraInfo kTable = makeTable();

} // namespace

const LWCameraInfo* cameraInfoTable() {
    return &kTable;
}

} // namespace refhost
