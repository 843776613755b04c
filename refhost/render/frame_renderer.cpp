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

// The handlers the host drives through a frame: custom objects get newTime only; volumetrics,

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

// A pass's host rays by kind, summed from every render thread once per row.
class RayTally {
public:
    // Adds the rays the calling thread traced since its last call.
    void takeFromThisThread() {
        const RayCounts row = SceneTracer::takeRayCounts();
        std::lock_guard lock(mutex_);
        counts_ += row;
    }
    const RayCounts& counts() const { return counts_; }

private:
    std::mutex mutex_;
    RayCounts counts_;
};

// pixel filters and shaders are rendered with (init, newTime, cleanup).
struct FrameHandlers {
    std::vector<Instance*> all, volumetric, pixelFilters;
};

FrameHandlers frameHandlers(HostSession& session, SurfaceShaders& shaders) {
    FrameHandlers h;
    for (AttachedPlugin& p : session.plugins()) {
        h.all.push_back(&p.instance);
        if (!session.entryOf(p).enabled) continue;
        if (p.instance.kind() == HandlerKind::Volumetric) h.volumetric.push_back(&p.instance);
        if (p.instance.kind() == HandlerKind::PixelFilter) h.pixelFilters.push_back(&p.instance);
    }
    for (Instance* s : shaders.all())
        h.all.push_back(s);
    return h;
}

[[noreturn]] void handlerFailed(const HostSession& session, const Instance& i, const char* what,
                                const char* error) {
    throw SessionError(session.sceneFile() + ": " + i.serverLabel() + ": " + what +
                       " failed: " + error);
}

// cleanup to every handler that init reached, when the frame ends however it ends.
void cleanupHandlers(const FrameHandlers& handlers) {
    for (Instance* i : handlers.all)
        if (i->kind() != HandlerKind::CustomObject) i->cleanup();
}

shading::SurfaceTextures surfaceTexturesOf(const Scene& scene) {
    shading::SurfaceTextures textures;
    for (const auto& item : scene.items(ItemType::Object))
        if (item->object.mesh)
            for (const Surface& s : item->object.mesh->surfaces)
                textures.add(s);
    return textures;
}

// What the host's tracer reads for one pass at `time`, seen through `model`.
TracerInputs passInputs(const Scene& scene, const CameraModel& model, ItemId camera, double time,
                        int passes) {
    TracerInputs in;
    in.settings.time = time;
    in.settings.render = scene.render;
    in.settings.ambient = scene.ambient.color * scene.ambient.intensity;
    in.settings.backdrop = scene.backdrop;
    in.settings.fog = shading::FogModel(scene.fog, scene.backdrop);
    in.lights = shading::lightsAt(scene, time);
    in.camera = camera;
    in.frustum = model.frustum();
    in.spotSlope = model.frustum() * 0.5 * varnix::footprintScale(passes);
    return in;
}

// The host's own render of one pass: colour, alpha and depth (along the camera's axis) of every
// pixel's camera ray, with the pass's sub-pixel offset and lens position.
FrameImage renderHostPass(const SceneTracer& tracer, const CameraModel& model, const PassPlan& p,
                          int threads, RayTally& rays, const std::function<void(int)>& rowDone) {
    const int width = model.width(), height = model.height();
    const double forwardScale = 1.0 / std::max(length(model.forward()), 1e-300);
    FrameImage image(width, height);
    forEachRow(
        height, threads,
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
                                     : static_cast<float>(s.distance * forwardScale *
                                                          dot(model.forward(), ray.direction));
            }
            rays.takeFromThisThread();
        },
        rowDone);
    return image;
}

// The pixel filters over every pixel of the pass's image, in the scene's order; each pixel's
// access record carries the pass's sample position, the point the host's own ray went through.
void runPixelFilters(const std::vector<Instance*>& filters, const SceneTracer& tracer,
                     const RayFunctions& functions, const PassPlan& p, int threads,
                     FrameImage& image, RayTally& rays, const std::function<void(int)>& rowDone) {
    if (filters.empty()) return;
    forEachRow(image.height, threads,
               [&](int y) {
                   RayScope scope(&tracer, 0);
                   for (int x = 0; x < image.width; ++x)
                       for (Instance* f : filters) {
                           PixelScope pixel(image, x, y, x + p.jitterX, y + p.jitterY, functions);
                           f->evaluatePixel(pixel.access());
                       }
                   rays.takeFromThisThread();
               },
               rowDone);
}

// Adds a pass to the sum: colours and alpha add up (averaged at the end), depth keeps the nearest.
void accumulate(FrameImage& sum, const FrameImage& pass) {
    for (std::size_t i = 0; i < sum.rgba.size(); ++i)
        sum.rgba[i] += pass.rgba[i];
    for (std::size_t i = 0; i < sum.depth.size(); ++i)
        sum.depth[i] = std::min(sum.depth[i], pass.depth[i]);
}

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
    const FrameHandlers handlers = frameHandlers(session_, shaders_);

    host.setFrame(frame);
    const double frameTime = host.time();
    for (Instance* i : handlers.all)
        if (i->kind() != HandlerKind::CustomObject)
            if (const LWError e = i->init(LWINIT_RENDER)) handlerFailed(session_, *i, "init", e);

    const std::vector<PassPlan> plan = planPasses(passes, frameTime, scene.framesPerSecond,
                                                  cam.motionBlur, cam.blurLength, cam.depthOfField);
    const CameraModel first(scene, camera->id, frameTime, settings_.width, settings_.height);
    FrameImage sum(first.width(), first.height());
    const RayFunctions functions = hostRayFunctions();
    std::unique_ptr<HostGeometry> geometry;
    const shading::SurfaceTextures textures = surfaceTexturesOf(scene);
    // No surface changes while the frame renders: channels are looked up once.
    const FrozenSurfaces surfaces(scene);
    const SurfacesFreeze surfacesFrozen(host, surfaces);

    try {
        for (std::size_t pass = 0; pass < plan.size(); ++pass) {
            const PassPlan& p = plan[pass];
            host.setTime(p.time);
            for (Instance* i : handlers.all)
                if (const LWError e = i->newTime(frame, p.time))
                    handlerFailed(session_, *i, "newTime", e);
            if (!geometry || geometry->time() != p.time)
                geometry = std::make_unique<HostGeometry>(scene, p.time);
            // No item moves until the pass ends: its motion is evaluated once.
            const FrozenMotion motion(scene, p.time);
            const MotionFreeze freeze(host, motion);

            const CameraModel model(scene, camera->id, p.time, settings_.width, settings_.height);
            const VolumeHandlers volumes(handlers.volumetric, functions);
            TracerInputs in = passInputs(scene, model, camera->id, p.time, passes);
            in.geometry = geometry.get();
            in.volumes = &volumes;
            in.shaders = &shaders_;
            in.textures = &textures;
            in.log = settings_.rayLog;
            const SceneTracer tracer(std::move(in));

            RayTally rays;
            const int stages = handlers.pixelFilters.empty() ? 1 : 2;
            const auto report = [&](int stage, int rows) {
                if (progress)
                    progress({static_cast<int>(pass), static_cast<int>(plan.size()), stage,
                              stages, rows, model.height()});
            };
            report(0, 0);
            FrameImage image = renderHostPass(tracer, model, p, settings_.threads, rays,
                                              [&](int rows) { report(0, rows); });
            runPixelFilters(handlers.pixelFilters, tracer, functions, p, settings_.threads, image,
                            rays, [&](int rows) { report(1, rows); });
            stats_.byKind += rays.counts();
            stats_.rays = stats_.byKind.total();
            accumulate(sum, image);
        }
    } catch (...) {
        cleanupHandlers(handlers);
        throw;
    }
    cleanupHandlers(handlers);
    const float scale = 1.0f / static_cast<float>(plan.size());
    for (float& v : sum.rgba)
        v *= scale;
    return sum;
}

} // namespace refhost::render
