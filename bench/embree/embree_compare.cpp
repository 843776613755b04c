// The module's instanced ray queries (InstanceSet -> InstanceTree -> RenderInstance -> ObjectQuery
// -> PolygonTree) side by side with Embree 3's two-level instancing, single thread, on the same
// scene and the same rays: build time, bytes per instance, coherent camera rays, incoherent
// nearest-hit rays and any-hit rays, each with the ratio ours / Embree, ours with one and two
// threads, and a cross-check that both find the same hits at the same distances.
//
//   embree_compare [instance counts...]     (default: 1000 100000 1000000; --help for more)
#include "bench/embree/embree_scene.h"
#include "bench/embree/exact_referee.h"
#include "bench/embree/instanced_scene.h"

#include "spatial/geometry_groups.h"
#include "spatial/instance_tree.h"
#include "spatial/render_instance.h"
#include "spatial/rtree_object_intersect.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The thread's CPU time: both tracers run on this one thread, and the machine may be shared, so
// wall-clock time would charge them for other programs' work.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
};

double secondsSince(double start) {
    return Clock::now() - start;
}

// Heap bytes in use (small blocks and mapped large blocks).
long long heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

// The renderer's answers for objects without shadow options or clip maps.
struct PlainHost final : varnix::ObjectHostInfo {
    int shadowOptions(LWItemID) const override { return 0; }
    bool excluded(LWItemID, LWItemID) const override { return false; }
    LWTextureID clipMap(LWItemID) const override { return nullptr; }
};

varnix::RayQuery toQuery(const bench::BenchRay& r) {
    return varnix::makeRay(r.origin, r.direction, r.farDistance);
}

struct Check {
    long long rays = 0, hits = 0;
    long long nearOrigin = 0; // off by more than 1e-4 relative, within float precision absolute
    long long grazing = 0;    // off the exact answer only along a grazing ray, within float steps
    long long edges = 0;      // off the exact answer on a ray within float steps of an edge
    long long embreeOff = 0;  // Embree off the exact answer, ours on it
    long long failures = 0;   // ours off the exact answer
    double floatTolerance = 0.0; // absolute: a few float steps of the scene's coordinates
};

struct Traced {
    double distance = -1.0;  // -1 for a miss
    long long instance = -1; // the node hit, -1 for none
};

// Both tracers hold positions and matrices in float, so a hit a hair from the ray's origin cannot
// agree to 1e-4 of its own tiny distance; such hits count as agreeing when they are within a few
// float steps of the coordinates (`nearOrigin` is then raised).
bool agree(double a, double b, Check& c) {
    if ((a >= 0.0) != (b >= 0.0)) return false;
    if (a < 0.0) return true;
    if (std::fabs(a - b) <= 1e-4 * std::fabs(b)) return true;
    if (std::fabs(a - b) > c.floatTolerance) return false;
    ++c.nearOrigin;
    return true;
}

// One ray of the cross-check. Where the two tracers disagree, the instances either of them hit
// are intersected again in double precision (exact_referee.h), and ours must agree with that.
void crossCheck(const bench::InstancedScene& scene, const bench::BenchRay& ray, const Traced& ours,
                const Traced& embree, double oursCosine, Check& c) {
    ++c.rays;
    if (ours.distance >= 0.0) ++c.hits;
    if (agree(ours.distance, embree.distance, c)) return;
    double exact = -1.0;
    for (const long long instance : {ours.instance, embree.instance}) {
        if (instance < 0) continue;
        const double t =
            bench::exactNearestOnInstance(scene, static_cast<std::size_t>(instance), ray);
        if (t >= 0.0 && (exact < 0.0 || t < exact)) exact = t;
    }
    if (agree(ours.distance, exact, c)) {
        ++c.embreeOff;
        return;
    }
    // At a grazing angle a distance magnifies the planes' float difference by 1 / cosine: the
    // offset across the plane is what has to agree.
    if (ours.distance >= 0.0 && exact >= 0.0 &&
        std::fabs(ours.distance - exact) * oursCosine <= c.floatTolerance) {
        ++c.grazing;
        return;
    }
    for (const long long instance : {ours.instance, embree.instance}) {
        if (instance >= 0 && bench::distanceToNearestEdge(scene, static_cast<std::size_t>(instance),
                                                          ray) <= c.floatTolerance) {
            ++c.edges;
            return;
        }
    }
    if (std::getenv("EMBREE_COMPARE_VERBOSE"))
        std::printf("    ours %.9g (instance %lld) Embree %.9g (instance %lld) exact %.9g\n",
                    ours.distance, ours.instance, embree.distance, embree.instance, exact);
    ++c.failures;
}

// Rays per second of `trace` over `rays`, best of `repeats` passes.
template <class F>
double throughput(const std::vector<bench::BenchRay>& rays, int repeats, F trace) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        long long sink = 0;
        for (const bench::BenchRay& ray : rays)
            sink += trace(ray) ? 1 : 0;
        const double seconds = secondsSince(start);
        best = std::min(best, seconds);
        if (sink < 0) std::puts("");
    }
    return static_cast<double>(rays.size()) / best;
}

// Rays per second of `trace` over `rays` shared out to `threads` threads in equal blocks, by the
// wall clock (the threads run side by side), best of `repeats` passes. The query objects are
// immutable, as the renderer's threads share them.
template <class F>
double wallThroughput(const std::vector<bench::BenchRay>& rays, int threads, int repeats, F trace) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        std::vector<std::thread> workers;
        std::vector<long long> sinks(static_cast<std::size_t>(threads), 0);
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                const std::size_t begin =
                    rays.size() * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
                const std::size_t end = rays.size() * static_cast<std::size_t>(t + 1) /
                                        static_cast<std::size_t>(threads);
                long long sink = 0;
                for (std::size_t i = begin; i < end; ++i)
                    sink += trace(rays[i]) ? 1 : 0;
                sinks[static_cast<std::size_t>(t)] = sink;
            });
        }
        for (std::thread& w : workers)
            w.join();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::min(best, seconds.count());
        if (sinks[0] < 0) std::puts("");
    }
    return static_cast<double>(rays.size()) / best;
}

void printRow(const char* what, double ours, double embree, const char* unit) {
    std::printf("  %-28s %14.4g %14.4g %9.3f   %s\n", what, ours, embree, ours / embree, unit);
}

void printCheck(const char* what, const Check& c) {
    std::printf("  check %-11s rays %lld, hits %lld: ours off the exact answer %lld; Embree off it "
                "and ours on it %lld; counted apart: %lld near the origin, %lld grazing, %lld "
                "passing an edge (within %.1e absolute)\n",
                what, c.rays, c.hits, c.failures, c.embreeOff, c.nearOrigin, c.grazing, c.edges,
                c.floatTolerance);
}

int run(long long count, bench::SceneMesh mesh) {
    std::printf("\n== %lld instances ==\n", count);
    const bench::InstancedScene scene = bench::makeInstancedScene(count, 0x5eed0000ull + 1, mesh);
    PlainHost host;

    // Ours: the mesh's geometry and polygon tree once, then the instances and their tree.
    varnix::ObjectGeometry geometry;
    geometry.item = reinterpret_cast<LWItemID>(std::uintptr_t{0x10000000});
    auto start = Clock::now();
    varnix::buildObjectGeometry(geometry, scene.mesh, [](LWSurfaceID) {
        return varnix::SurfaceShape{1.0, true}; // double sided: Embree does not cull either
    });
    varnix::GroupQueries groups = varnix::buildGroupQueries(
        geometry, [](LWSurfaceID) { return varnix::GeometryGroup::Opaque; }, host);
    const double ourMeshBuild = secondsSince(start);
    const varnix::Intersectable* group = groups[0].get();

    const long long heapBefore = heapBytes();
    start = Clock::now();
    std::vector<std::unique_ptr<varnix::Intersectable>> instances;
    instances.reserve(scene.nodes.size());
    for (std::size_t i = 0; i < scene.nodes.size(); ++i)
        instances.push_back(std::make_unique<varnix::RenderInstance>(
            static_cast<varnix::PathId>(i + 1), group, scene.nodes[i]));
    std::unique_ptr<varnix::InstanceSet> set = varnix::InstanceSet::fromList(std::move(instances));
    const double ourBuild = secondsSince(start);
    const long long ourBytes = heapBytes() - heapBefore;

    // Embree: the triangle scene once, then the top scene of instances.
    bench::EmbreeScene embree;
    start = Clock::now();
    const int triangles = embree.buildMesh(scene.mesh);
    const double embreeMeshBuild = secondsSince(start);
    const long long embreeHeapBefore = heapBytes();
    const long long embreeDeviceBefore = embree.deviceBytes();
    start = Clock::now();
    embree.buildInstances(scene.nodes);
    const double embreeBuild = secondsSince(start);
    const long long embreeBytes = heapBytes() - embreeHeapBefore;
    const long long embreeDevice = embree.deviceBytes() - embreeDeviceBefore;

    std::printf("  mesh: a %s of %zu polygons (%d triangles for Embree), %zu points; cloud half "
                "size %.1f\n",
                mesh == bench::SceneMesh::Rod ? "rod" : "sphere", scene.mesh.corners.size(),
                triangles, scene.mesh.points.size(), scene.extent);
    std::printf("  %-28s %14s %14s %9s\n", "", "ours", "Embree", "ours/Embree");
    printRow("mesh build (once)", ourMeshBuild * 1e3, embreeMeshBuild * 1e3, "ms");
    printRow("instance build", ourBuild * 1e3, embreeBuild * 1e3, "ms");
    printRow("bytes per instance (heap)",
             static_cast<double>(ourBytes) / static_cast<double>(count),
             static_cast<double>(embreeBytes) / static_cast<double>(count), "bytes");
    std::printf("  (Embree's own memory monitor: %.1f bytes per instance)\n",
                static_cast<double>(embreeDevice) / static_cast<double>(count));

    const auto camera = bench::cameraRays(scene, 512, 512);
    // Fewer random rays for the largest scenes keep the whole run within a few minutes.
    const long long randomCount = count >= 1000000 ? 50000 : 200000;
    const auto incoherent = bench::randomRays(scene, randomCount, 1e14, 0xabcdef01ull);
    const auto shadow = bench::randomRays(scene, randomCount, 8.0, 0x13572468ull);
    for (const auto* rays : {&camera, &incoherent, &shadow}) {
        if (!bench::allFloatValues(*rays)) {
            std::printf("  RAYS NOT ROUNDED: a ray component is not a float value, so the two "
                        "tracers would not take the same rays\n");
            return 1;
        }
    }

    auto oursNearest = [&](const bench::BenchRay& r) {
        varnix::RTreeObjectIntersect hit;
        return set->nearestHit(toQuery(r), hit);
    };
    auto embreeNearest = [&](const bench::BenchRay& r) {
        return embree.nearest(r).distance >= 0.0;
    };
    auto oursAny = [&](const bench::BenchRay& r) { return set->anyHit(toQuery(r)); };
    auto embreeAny = [&](const bench::BenchRay& r) { return embree.any(r); };

    const int repeats = count >= 100000 ? 1 : 2;
    const double oc = throughput(camera, repeats, oursNearest);
    const double ec = throughput(camera, repeats, embreeNearest);
    const double oi = throughput(incoherent, repeats, oursNearest);
    const double ei = throughput(incoherent, repeats, embreeNearest);
    const double oa = throughput(shadow, repeats, oursAny);
    const double ea = throughput(shadow, repeats, embreeAny);
    printRow("camera rays (nearest)", oc / 1e6, ec / 1e6, "Mrays/s");
    printRow("incoherent rays (nearest)", oi / 1e6, ei / 1e6, "Mrays/s");
    printRow("any-hit rays (far 8)", oa / 1e6, ea / 1e6, "Mrays/s");

    // Ours with one and two threads on the same rays, by the wall clock: how query throughput
    // scales across render threads (meaningful on an otherwise idle machine only).
    std::printf("  %-28s %14s %14s %9s\n", "ours, wall clock", "1 thread", "2 threads", "2 / 1");
    const auto scaling = [&](const char* what, const std::vector<bench::BenchRay>& rays,
                             const auto& trace) {
        const double one = wallThroughput(rays, 1, repeats, trace);
        const double two = wallThroughput(rays, 2, repeats, trace);
        std::printf("  %-28s %14.4g %14.4g %9.3f   Mrays/s\n", what, one / 1e6, two / 1e6,
                    two / one);
    };
    scaling("camera rays (nearest)", camera, oursNearest);
    scaling("incoherent rays (nearest)", incoherent, oursNearest);
    scaling("any-hit rays (far 8)", shadow, oursAny);

    // Cross-check, ray by ray.
    int failures = 0;
    for (const auto* rays : {&camera, &incoherent}) {
        Check c;
        c.floatTolerance = 8.0 * 6e-8 * scene.extent * 3.0;
        for (const bench::BenchRay& r : *rays) {
            varnix::RTreeObjectIntersect hit;
            Traced ours;
            double cosine = 1.0;
            if (set->nearestHit(toQuery(r), hit)) {
                ours.distance = hit.distance;
                ours.instance = static_cast<long long>(hit.path.ids[0]) - 1;
                hit.fillLWPMicroPolygon({});
                const double* n = hit.micropol.gNorm;
                cosine = std::fabs(n[0] * r.direction[0] + n[1] * r.direction[1] +
                                   n[2] * r.direction[2]);
            }
            const bench::EmbreeScene::Hit theirs = embree.nearest(r);
            crossCheck(scene, r, ours, Traced{theirs.distance, theirs.instance}, cosine, c);
        }
        printCheck(rays == &camera ? "camera" : "incoherent", c);
        failures += c.failures > 0;
    }
    Check any;
    long long anyMismatch = 0;
    for (const bench::BenchRay& r : shadow) {
        ++any.rays;
        const bool ours = set->anyHit(toQuery(r));
        any.hits += ours;
        anyMismatch += ours != embree.any(r);
    }
    std::printf("  check any-hit     rays %lld, hits %lld, hit/miss disagreements %lld\n", any.rays,
                any.hits, anyMismatch);
    failures += anyMismatch > 0;
    return failures;
}

constexpr const char* usage =
    "usage: embree_compare [--rod] [COUNT...]\n"
    "Traces one instanced scene (a sphere of 1,536 polygons placed COUNT times) with the module's\n"
    "query stack and with Embree 3, single thread, on the same camera, incoherent and any-hit\n"
    "rays: build time, heap bytes per instance, rays per second and the ratio ours / Embree, then\n"
    "checks every ray against the other tracer (and an exact referee where they differ).\n"
    "COUNT is a positive number of instances; default: 1000 100000 1000000. --rod places the\n"
    "same mesh squeezed into a rod 0.5 wide and 2 long instead, an object that its bounding\n"
    "sphere fits poorly.\n"
    "Exit status: 0 when all rays agree, 1 when the check fails, 2 for a bad argument.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<long long> counts;
    bench::SceneMesh mesh = bench::SceneMesh::Sphere;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--rod") {
            mesh = bench::SceneMesh::Rod;
            continue;
        }
        char* end = nullptr;
        const long long count = std::strtoll(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || count <= 0) {
            std::fprintf(stderr, "embree_compare: '%s' is not a positive instance count\n%s",
                         argv[i], usage);
            return 2;
        }
        counts.push_back(count);
    }
    if (counts.empty()) counts = {1000, 100000, 1000000};
    std::printf("Instanced scene, single thread: the module's query stack vs Embree %d.%d.%d "
                "(rtcIntersect1 / rtcOccluded1); times are thread CPU time\n",
                RTC_VERSION_MAJOR, RTC_VERSION_MINOR, RTC_VERSION_PATCH);
    int failures = 0;
    for (long long n : counts)
        failures += run(n, mesh);
    std::printf("\n%s\n",
                failures ? "CROSS-CHECK: DISAGREEMENTS FOUND" : "CROSS-CHECK: all rays agree");
    return failures ? 1 : 0;
}
