#include "refhost/render/frame_renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/host/lwhandler.h"
#include "refhost/render/camera_model.h"
#include "refhost/render/host_geometry.h"
#include "refhost/render/pixel_access.h"
#include "refhost/render/ray_functions.h"
#include "refhost/render/scene_tracer.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/services/frozen_surfaces.h"
#include "refhost/session/session_error.h"
#include "refhost/shading/shading_math.h"
#include "shading_model/ray_footprint.h"

namespace refhost::render {

namespace {

// Runs `row(y)` for every row on `threads` workers (rows handed out in order); rethrows the
// first exception after every worker has stopped.
template <class Row>
void forEachRow(int height, int threads, Row&& row, const std::function<void(int)>& rowDone) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex lock;
    int done = 0;
    auto work = [&] {
        try {
            for (int y = next++; y < height; y = next++) {
                row(y);
                std::lock_guard guard(lock);
                if (rowDone) rowDone(++done);
            }
        } catch (...) {
            std::lock_guard guard(lock);
            if (!failure) failure = std::current_exception();
            next = height;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& w : workers)
        w.join();
    if (failure) std::rethrow_exception(failure);
}

// Hands the host's item information a pass's frozen motion for the lifetime of the object.
class MotionFreeze {
public:
    MotionFreeze(ServiceHost& host, const FrozenMotion& motion) : host_(host) {
        host_.setFrozenMotion(&motion);
    }
    ~MotionFreeze() { host_.setFrozenMotion(nullptr); }
    MotionFreeze(const MotionFreeze&) = delete;
    MotionFreeze& operator=(const MotionFreeze&) = delete;

private:
    ServiceHost& host_;
};

// Hands the host's surface functions the frame's frozen surfaces for the lifetime of the object.
class SurfacesFreeze {
public:
    SurfacesFreeze(ServiceHost& host, const FrozenSurfaces& surfaces) : host_(host) {
        host_.setFrozenSurfaces(&surfaces);
    }
    ~SurfacesFreeze() { host_.setFrozenSurfaces(nullptr); }
    SurfacesFreeze(const SurfacesFreeze&) = delete;
    SurfacesFreeze& operator=(const SurfacesFreeze&) = delete;

private:
    ServiceHost& host_;
};

// Puts a render's frame size and pass count into the camera and restores the camera's own after.
class RenderedCamera {
public:
    RenderedCamera(CameraProperties& camera, const FrameSettings& settings, int passes)
        : camera_(camera), saved_(camera) {
        if (settings.width > 0) camera.frameWidth = settings.width;
        if (settings.height > 0) camera.frameHeight = settings.height;
        camera.antialiasing = passes;
    }
    ~RenderedCamera() { camera_ = saved_; }
    RenderedCamera(const RenderedCamera&) = delete;
    RenderedCamera& operator=(const RenderedCamera&) = delete;

private:
    CameraProperties& camera_;
    CameraProperties saved_;
};

} // namespace

FrameRenderer::FrameRenderer(HostSession& session, FrameSettings settings)
    : session_(session), settings_(settings), shaders_(session) {
    settings_.threads = std::max(1, settings_.threads);
}

FrameRenderer::~FrameRenderer() = default;

FrameImage FrameRenderer::render(int frame, const ProgressCallback& progress) {
    Scene& scene = session_.scene();
    ServiceHost& host = session_.host();
    const Item* camera = scene.item(scene.currentCamera);
    if (!camera || camera->type != ItemType::Camera)
        throw SessionError(session_.sceneFile() + ": the scene has no camera to render from");
    const int passes =
        settings_.passes > 0 ? settings_.passes : std::max(1, camera->camera.antialiasing);
    // For the length of the render the camera holds this render's frame size and pass count, so
    // that the services answer a handler what is rendered (a pixel filter builds its own camera
    // rays from them).
    RenderedCamera rendered(scene.item(scene.currentCamera)->camera, settings_, passes);
    const CameraProperties& cam = camera->camera;

    // The handlers the host drives: custom objects get newTime; volumetrics, pixel filters and
    // shaders are rendered with.
    std::vector<Instance*> all, volumetric, pixelFilters;
    for (AttachedPlugin& p : session_.plugins()) {
        const bool enabled = session_.entryOf(p).enabled;
        all.push_back(&p.instance);
        if (!enabled) continue;
        if (p.instance.kind() == HandlerKind::Volumetric) volumetric.push_back(&p.instance);
        if (p.instance.kind() == HandlerKind::PixelFilter) pixelFilters.push_back(&p.instance);
    }
    for (Instance* s : shaders_.all())
        all.push_back(s);
    auto fail = [&](const Instance& i, const char* what, const char* error) {
        throw SessionError(session_.sceneFile() + ": " + i.serverLabel() + ": " + what +
                           " failed: " + error);
    };

    host.setFrame(frame);
    const double frameTime = host.time();
    for (Instance* i : all)
        if (i->kind() != HandlerKind::CustomObject)
            if (const LWError e = i->init(LWINIT_RENDER)) fail(*i, "init", e);

    const std::vector<PassPlan> plan = planPasses(passes, frameTime, scene.framesPerSecond,
                                                  cam.motionBlur, cam.blurLength, cam.depthOfField);
    const CameraModel first(scene, camera->id, frameTime, settings_.width, settings_.height);
    const int width = first.width(), height = first.height();
    FrameImage sum(width, height);
    std::fill(sum.depth.begin(), sum.depth.end(), 1e14f);
    const RayFunctions functions = hostRayFunctions();
    std::unique_ptr<HostGeometry> geometry;
    shading::SurfaceTextures textures;
    for (const auto& item : scene.items(ItemType::Object))
        if (item->object.mesh)
            for (const Surface& s : item->object.mesh->surfaces)
                textures.add(s);
    // No surface changes while the frame renders: channels are looked up once.
    const FrozenSurfaces surfaces(scene);
    const SurfacesFreeze surfacesFrozen(host, surfaces);

    try {
        for (std::size_t pass = 0; pass < plan.size(); ++pass) {
            const PassPlan& p = plan[pass];
            host.setTime(p.time);
            for (Instance* i : all)
                if (const LWError e = i->newTime(frame, p.time)) fail(*i, "newTime", e);
            if (!geometry || geometry->time() != p.time)
                geometry = std::make_unique<HostGeometry>(scene, p.time);
            // No item moves until the pass ends: its motion is evaluated once.
            const FrozenMotion motion(scene, p.time);
            const MotionFreeze freeze(host, motion);

            const CameraModel model(scene, camera->id, p.time, settings_.width, settings_.height);
            TracerInputs in;
            in.geometry = geometry.get();
            const VolumeHandlers volumes(volumetric, functions);
            in.volumes = &volumes;
            in.shaders = &shaders_;
            in.textures = &textures;
            in.settings.time = p.time;
            in.settings.render = scene.render;
            in.settings.ambient = scene.ambient.color * scene.ambient.intensity;
            in.settings.backdrop = scene.backdrop;
            in.settings.fog = shading::FogModel(scene.fog, scene.backdrop);
            in.lights = shading::lightsAt(scene, p.time);
            in.camera = camera->id;
            in.frustum = model.frustum();
            in.spotSlope = model.frustum() * 0.5 * varnix::footprintScale(passes);
            in.log = settings_.rayLog;
            const SceneTracer tracer(std::move(in));
            const double forwardScale = 1.0 / std::max(length(model.forward()), 1e-300);

            FrameImage image(width, height);
            std::mutex raysMutex;
            RayCounts rays;
            const auto countRays = [&] {
                const RayCounts row = SceneTracer::takeRayCounts();
                std::lock_guard lock(raysMutex); // once per row
                rays += row;
            };
            auto report = [&](int rows) {
                if (progress)
                    progress({static_cast<int>(pass), static_cast<int>(plan.size()), rows,
                              height});
            };
            report(0);
            forEachRow(
                height, settings_.threads,
                [&](int y) {
                    for (int x = 0; x < width; ++x) {
                        const CameraRay ray = model.ray(x + p.jitterX, y + p.jitterY, p.lens);
                        const PixelSample s = tracer.cameraRay(ray);
                        const std::size_t i = image.index(x, y);
                        image.rgba[4 * i] = static_cast<float>(s.colour.x);
                        image.rgba[4 * i + 1] = static_cast<float>(s.colour.y);
                        image.rgba[4 * i + 2] = static_cast<float>(s.colour.z);
                        image.rgba[4 * i + 3] = static_cast<float>(s.alpha);
                        image.depth[i] = s.distance >= 1e14
                                             ? 1e14f
                                             : static_cast<float>(
                                                   s.distance * forwardScale *
                                                   dot(model.forward(), ray.direction));
                    }
                    countRays();
                },
                report);
            if (!pixelFilters.empty()) {
                forEachRow(
                    height, settings_.threads,
                    [&](int y) {
                        RayScope scope(&tracer, 0);
                        for (int x = 0; x < width; ++x)
                            for (Instance* f : pixelFilters) {
                                PixelScope pixel(image, x, y, x + p.jitterX, y + p.jitterY,
                                                 functions);
                                f->evaluatePixel(pixel.access());
                            }
                        countRays();
                    },
                    {});
            }
            stats_.byKind += rays;
            stats_.rays = stats_.byKind.total();
            for (std::size_t i = 0; i < sum.rgba.size(); ++i)
                sum.rgba[i] += image.rgba[i];
            for (std::size_t i = 0; i < sum.depth.size(); ++i)
                sum.depth[i] = std::min(sum.depth[i], image.depth[i]);
        }
    } catch (...) {
        for (Instance* i : all)
            if (i->kind() != HandlerKind::CustomObject) i->cleanup();
        throw;
    }
    for (Instance* i : all)
        if (i->kind() != HandlerKind::CustomObject) i->cleanup();
    const float scale = 1.0f / static_cast<float>(plan.size());
    for (float& v : sum.rgba)
        v *= scale;
    return sum;
}

} // namespace refhost::render
