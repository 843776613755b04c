// Host-only rendering: a wavy terrain of about 500k host triangles under a distant light, seen
// at 640 x 480. Prints
//  - the host's nearest-hit queries (HostGeometry::nearest, with its visibility and sidedness
//    filter) against raw Embree rtcIntersect1 on a scene of the same triangles, same camera rays,
//    same run: rays per second and the ratio;
//  - whole frames (shading, shadow rays, one pass) with 1 and 2 render threads: rays per second
//    and the scaling.
// Usage: render_bench [grid side, default 500]
#include <embree3/rtcore.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "framework/host/lwmodule.h"
#include "refhost/render/camera_model.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/render/host_geometry.h"
#include "refhost/render/scene_tracer.h"
#include "refhost/scene/scene_builder.h"

using namespace refhost;

namespace {

void* startup() { return reinterpret_cast<void*>(1); }
void shutdown(void*) {}
ServerRecord noServers[] = {{nullptr, nullptr, nullptr, nullptr}};
const ModuleDescriptor kNoModule = {MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, startup, shutdown,
                                    noServers};

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

Scene terrain(int side) {
    SceneBuilder b;
    ObjectMesh grid = gridMesh(side, side, 20.0 / side, "Ground");
    for (MeshPoint& p : grid.layers[0].points)
        p.y = static_cast<float>(0.4 * std::sin(p.x * 1.7) * std::cos(p.z * 1.3));
    grid.surface("Ground")->options[surface_channel::kSidedness] = 3;
    b.object("Terrain", std::move(grid));
    b.light("Sun").rotation({0.5, 0.9, 0.0});
    auto cam = b.camera("Camera").position({0, 3, -12}).rotation({0, 0.3, 0});
    cam.item().camera.frameWidth = 640;
    cam.item().camera.frameHeight = 480;
    b.scene().render.rayTraceShadows = true;
    return b.build();
}

} // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::max(2, std::atoi(argv[1])) : 500;
    Scene scene = terrain(side);
    const render::HostGeometry geometry(scene, 0.0);
    const render::CameraModel camera(scene, scene.currentCamera, 0.0);
    std::vector<render::CameraRay> rays;
    for (int y = 0; y < camera.height(); ++y)
        for (int x = 0; x < camera.width(); ++x)
            rays.push_back(camera.ray(x, y));
    std::printf("scene: %zu host triangles, %zu camera rays (640 x 480)\n",
                geometry.triangleCount(), rays.size());

    // Raw Embree on the same triangles.
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene raw = rtcNewScene(device);
    rtcSetSceneBuildQuality(raw, RTC_BUILD_QUALITY_HIGH);
    for (const render::HostObject& o : geometry.objects()) {
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), o.worldPoints.size()));
        for (std::size_t i = 0; i < o.worldPoints.size(); ++i) {
            v[3 * i] = o.worldPoints[i].x;
            v[3 * i + 1] = o.worldPoints[i].y;
            v[3 * i + 2] = o.worldPoints[i].z;
        }
        std::vector<unsigned> tri;
        for (const MeshPolygon& p : o.mesh->polygons)
            for (std::size_t k = 1; k + 1 < p.vertices.size(); ++k)
                tri.insert(tri.end(), {p.vertices[0], p.vertices[k], p.vertices[k + 1]});
        auto* ix = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), tri.size() / 3));
        std::copy(tri.begin(), tri.end(), ix);
        rtcCommitGeometry(g);
        rtcAttachGeometry(raw, g);
        rtcReleaseGeometry(g);
    }
    rtcCommitScene(raw);

    constexpr int kRepeats = 5;
    std::size_t rawHits = 0, hostHits = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRepeats; ++r)
        for (const render::CameraRay& ray : rays) {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            RTCRayHit rh{};
            rh.ray.org_x = static_cast<float>(ray.origin.x);
            rh.ray.org_y = static_cast<float>(ray.origin.y);
            rh.ray.org_z = static_cast<float>(ray.origin.z);
            rh.ray.dir_x = static_cast<float>(ray.direction.x);
            rh.ray.dir_y = static_cast<float>(ray.direction.y);
            rh.ray.dir_z = static_cast<float>(ray.direction.z);
            rh.ray.tfar = 1e14f;
            rh.ray.mask = 0xFFFFFFFFu;
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(raw, &context, &rh);
            rawHits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
    const double rawTime = seconds(start);
    start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRepeats; ++r)
        for (const render::CameraRay& ray : rays) {
            render::GeometryHit hit;
            hostHits += geometry.nearest(ray.origin, ray.direction, 0.0, 1e14,
                                         render::RayKind::Camera, {}, hit);
        }
    const double hostTime = seconds(start);
    const double n = static_cast<double>(rays.size()) * kRepeats;
    std::printf("nearest hit, 1 thread: raw Embree %.2f M rays/s, host %.2f M rays/s, "
                "ratio host/raw time %.2f (hits %zu / %zu)\n",
                n / rawTime / 1e6, n / hostTime / 1e6, hostTime / rawTime, hostHits, rawHits);
    rtcReleaseScene(raw);
    rtcReleaseDevice(device);

    start = std::chrono::steady_clock::now();
    { const render::HostGeometry again(scene, 0.0); }
    const double build = seconds(start);
    std::printf("geometry build (Embree, one thread): %.3f s\n", build);

    double single = 0.0;
    for (int threads : {1, 2}) {
        SessionOptions options;
        options.inProcessModule = &kNoModule;
        options.modulePath = "(none)";
        HostSession session(terrain(side), "terrain.lws", options);
        session.attachInstances();
        render::FrameRenderer renderer(session, {0, 0, 1, threads});
        // Tracing and shading only: from the pass's start to its last row (the geometry build
        // before it is timed above).
        std::chrono::steady_clock::time_point first{}, last{};
        renderer.render(0, [&](const render::FrameProgress& p) {
            if (p.rows == 0 || first == std::chrono::steady_clock::time_point{})
                first = std::chrono::steady_clock::now();
            if (p.rows == p.height) last = std::chrono::steady_clock::now();
        });
        const double t = std::chrono::duration<double>(last - first).count();
        const double rate = static_cast<double>(renderer.stats().rays) / t;
        if (threads == 1) single = t;
        std::printf("frame without the build (shading, shadow rays), %d thread%s: %.3f s, "
                    "%.2f M rays/s\n",
                    threads, threads == 1 ? "" : "s", t, rate / 1e6);
        if (threads == 2) std::printf("scaling 1 -> 2 threads: %.2fx\n", single / t);
    }
    return 0;
}
