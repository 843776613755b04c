// Whole-frame figures of one scene, as `varnix render` renders it, for
// bench/render/render_figures.py:
//  - wall, user and system time of a frame (scene loaded and handlers attached beforehand; the
//    instance set-up of newTime included) at each thread count, min and median of several runs;
//  - the host rays of a frame by kind (camera, shadow, reflection, refraction, and the rays the
//    module asks for through rayCast and rayShade);
//  - with --replay, those very rays (logged in one more render) traced again with raw Embree
//    (rtcIntersect1 / rtcOccluded1) on the host geometry of the frame, on one thread and on all
//    cores: the time the hardware needs for the rays alone;
//  - the process's peak resident memory after the timed renders (before the replay).
// Prints one JSON object on standard output.
//
// Usage: render_figures SCENE [--content DIR] [--bare] [--size WxH] [--passes N]
//                             [--threads 1,2,4,8,15] [--runs N] [--replay]
// --bare renders the scene without the Varnix module (the host alone: for baked scenes, so that
// no module handler is attached to them).
#include <embree3/rtcore.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/host/lwmodule.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/render/host_geometry.h"
#include "refhost/session/host_session.h"

using namespace refhost;

namespace {

void* startup() {
    return reinterpret_cast<void*>(1);
}
void shutdown(void*) {}
ServerRecord noServers[] = {{nullptr, nullptr, nullptr, nullptr}};
const ModuleDescriptor kNoModule = {MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE,
                                    startup,     shutdown,   noServers};

struct Options {
    std::filesystem::path scene, content;
    bool bare = false, replay = false;
    int width = 640, height = 480, passes = 0, runs = 3;
    std::vector<int> threads;
};

std::vector<int> parseList(const std::string& text) {
    std::vector<int> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t comma = text.find(',', at);
        out.push_back(std::max(1, std::atoi(text.substr(at, comma - at).c_str())));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

Options parse(int argc, char** argv) {
    Options o;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    o.threads = {1, 2, 4, 8, cores};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--content")
            o.content = value();
        else if (a == "--bare")
            o.bare = true;
        else if (a == "--replay")
            o.replay = true;
        else if (a == "--passes")
            o.passes = std::atoi(value().c_str());
        else if (a == "--runs")
            o.runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--threads")
            o.threads = parseList(value());
        else if (a == "--size") {
            const std::string s = value();
            if (std::sscanf(s.c_str(), "%dx%d", &o.width, &o.height) != 2)
                throw std::runtime_error("--size takes WxH");
        } else if (o.scene.empty() && !a.starts_with("--"))
            o.scene = a;
        else
            throw std::runtime_error("unknown argument " + a);
    }
    if (o.scene.empty()) throw std::runtime_error("no scene given");
    o.threads.erase(std::unique(o.threads.begin(), o.threads.end()), o.threads.end());
    return o;
}

double secondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

struct Times {
    double wall = 0.0, user = 0.0, system = 0.0;
};

Times frameTimes(render::FrameRenderer& renderer, int frame) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    renderer.render(frame);
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    t.user = secondsOf(after.ru_utime) - secondsOf(before.ru_utime);
    t.system = secondsOf(after.ru_stime) - secondsOf(before.ru_stime);
    return t;
}

nlohmann::json minAndMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {{"min", v.front()}, {"median", v[v.size() / 2]}};
}

nlohmann::json countsOf(const render::RayCounts& c) {
    return {{"camera", c.camera},         {"shadow", c.shadow}, {"reflection", c.reflection},
            {"refraction", c.refraction}, {"probe", c.probe},   {"total", c.total()}};
}

// The host geometry of `time` as one raw Embree scene of triangles, robust, as the host builds
// its own.
RTCScene rawScene(RTCDevice device, const render::HostGeometry& geometry) {
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
    for (const render::HostObject& o : geometry.objects()) {
        std::vector<unsigned> tri;
        for (const MeshPolygon& p : o.mesh->polygons)
            for (std::size_t k = 1; k + 1 < p.vertices.size(); ++k)
                tri.insert(tri.end(), {p.vertices[0], p.vertices[k], p.vertices[k + 1]});
        if (tri.empty() || o.worldPoints.empty()) continue;
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0,
                                                              RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                              o.worldPoints.size()));
        for (std::size_t i = 0; i < o.worldPoints.size(); ++i) {
            v[3 * i] = static_cast<float>(o.worldPoints[i].x);
            v[3 * i + 1] = static_cast<float>(o.worldPoints[i].y);
            v[3 * i + 2] = static_cast<float>(o.worldPoints[i].z);
        }
        auto* ix = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), tri.size() / 3));
        std::copy(tri.begin(), tri.end(), ix);
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
    }
    rtcCommitScene(scene);
    return scene;
}

// Traces rays [begin, end) with raw Embree; the number of hits.
std::size_t replay(RTCScene scene, const std::vector<render::LoggedRay>& rays, std::size_t begin,
                   std::size_t end) {
    std::size_t hits = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const render::LoggedRay& r = rays[i];
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = r.origin[0];
        rh.ray.org_y = r.origin[1];
        rh.ray.org_z = r.origin[2];
        rh.ray.dir_x = r.direction[0];
        rh.ray.dir_y = r.direction[1];
        rh.ray.dir_z = r.direction[2];
        rh.ray.tnear = r.tnear;
        rh.ray.tfar = r.tfar;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.ray.flags = 0;
        if (r.occlusion) {
            rtcOccluded1(scene, &context, &rh.ray);
            hits += rh.ray.tfar < 0.0f;
        } else {
            rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
            rtcIntersect1(scene, &context, &rh);
            hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        }
    }
    return hits;
}

// Wall seconds to trace every ray on `threads` threads (contiguous shares), min of `runs`.
double replaySeconds(RTCScene scene, const std::vector<render::LoggedRay>& rays, int threads,
                     int runs) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        const std::size_t share = (rays.size() + threads - 1) / threads;
        for (int t = 0; t < threads; ++t) {
            const std::size_t b = std::min(rays.size(), share * t);
            const std::size_t e = std::min(rays.size(), b + share);
            workers.emplace_back([&, b, e] { replay(scene, rays, b, e); });
        }
        for (std::thread& w : workers)
            w.join();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_figures: %s\n", e.what());
        return 2;
    }
    SessionOptions session;
    if (o.bare) {
        session.inProcessModule = &kNoModule;
        session.modulePath = "(none)";
    } else {
        session.modulePath = VARNIX_MODULE_PATH;
    }
    session.contentDirectory = o.content;
    session.mode = HostMode::RenderNode;

    nlohmann::json out;
    out["scene"] = o.scene.string();
    out["bare"] = o.bare;
    out["size"] = std::to_string(o.width) + "x" + std::to_string(o.height);
    const auto loadStart = std::chrono::steady_clock::now();
    HostSession host(loadScene(o.scene, session), o.scene.string(), session);
    host.attachInstances();
    out["load_seconds"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    const int frame = host.scene().currentFrame;

    render::RayCounts counts;
    for (int threads : o.threads) {
        render::FrameRenderer renderer(host, {o.width, o.height, o.passes, threads});
        std::vector<double> wall, user, system;
        for (int run = 0; run < o.runs; ++run) {
            const Times t = frameTimes(renderer, frame);
            wall.push_back(t.wall);
            user.push_back(t.user);
            system.push_back(t.system);
        }
        counts = renderer.stats().byKind;
        counts.camera /= static_cast<std::uint64_t>(o.runs);
        counts.shadow /= static_cast<std::uint64_t>(o.runs);
        counts.reflection /= static_cast<std::uint64_t>(o.runs);
        counts.refraction /= static_cast<std::uint64_t>(o.runs);
        counts.probe /= static_cast<std::uint64_t>(o.runs);
        out["threads"][std::to_string(threads)] = {{"wall", minAndMedian(wall)},
                                                   {"user", minAndMedian(user)},
                                                   {"system", minAndMedian(system)}};
        std::fprintf(stderr, "  %s: %d thread(s) done\n", o.scene.filename().c_str(), threads);
    }
    out["rays"] = countsOf(counts);
    // Memory before the replay, which builds a scene of its own.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;

    if (o.replay) {
        render::RayLog log;
        render::FrameRenderer renderer(host, {o.width, o.height, o.passes, 1, &log});
        renderer.render(frame);
        const render::HostGeometry geometry(host.scene(), host.host().time());
        RTCDevice device = rtcNewDevice("threads=1");
        RTCScene scene = rawScene(device, geometry);
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        out["embree"] = {{"rays", log.rays().size()},
                         {"one_thread", replaySeconds(scene, log.rays(), 1, o.runs)},
                         {"all_cores", replaySeconds(scene, log.rays(), cores, o.runs)},
                         {"cores", cores}};
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }

    std::printf("%s\n", out.dump().c_str());
    return 0;
}
