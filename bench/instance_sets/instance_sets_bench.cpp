// The renderer's per-frame set-up and the surface emitter, single thread:
//
//  - BM_BuildSets: buildSets over a point emitter of 10^4, 10^5 and 10^6 points (a square grid
//    carrying one cube per point, through the reference host's services, as a frame's newTime
//    runs it): time per instance, and heap bytes per instance held by the sets and the cache
//    afterwards and at the peak of the build.
//  - BM_SurfaceBuild: a surface emitter over a grid of 10^4, 10^5 and 10^6 quads (256 instances
//    each): heap bytes per polygon and per instance of the emitter mesh and its SurfaceQuery, and
//    the resident memory of the process; the instances themselves are never stored.
//  - BM_SurfaceNearest / BM_StoredNearest: nearest-hit rays per second against the same
//    instances, answered by the SurfaceQuery or stored as RenderInstances in an InstanceTree,
//    for grids small enough to store (1,024 and 10,000 quads: 262,144 and 2,560,000 instances).
#include "distribution/surface_emitter_mesh.h"
#include "framework/host_services.h"
#include "framework/lwp_mutex.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"
#include "render/render_state.h"
#include "spatial/geometry_groups.h"
#include "spatial/instance_tree.h"
#include "spatial/object_geometry.h"
#include "spatial/render_instance.h"
#include "spatial/rtree_object_intersect.h"
#include "spatial/surface_query.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <unistd.h>
#include <vector>

// Heap bytes in use (as malloc_usable_size counts them) and their peak, over every allocation of
// the program. Out of line, so that the compiler does not pair the replaced operators with malloc
// and free itself.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

[[gnu::noinline]] void* acquireMemory(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) return nullptr;
    const long long now =
        liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
        static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}
[[gnu::noinline]] void releaseMemory(void* p) {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = acquireMemory(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = acquireMemory(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    releaseMemory(p);
}
void operator delete[](void* p) noexcept {
    releaseMemory(p);
}
void operator delete(void* p, std::size_t) noexcept {
    releaseMemory(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    releaseMemory(p);
}

namespace varnix {
namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// A square grid of about `points` points carrying one instancer that clones a cube at each point,
// served by the reference host and bound into the module's service slots.
struct PointEmitterScene {
    refhost::Scene scene;
    std::unique_ptr<refhost::ServiceHost> host;
    std::unique_ptr<OstrelInstanceObject> instancer;

    explicit PointEmitterScene(std::int64_t points) {
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(points))));
        refhost::SceneBuilder builder;
        const refhost::ItemId cube = builder.object("Cube", refhost::unitCube(0.4));
        const refhost::ItemId grid = builder.object("Grid", refhost::gridMesh(side, side, 1.0));
        scene = builder.build();
        host = std::make_unique<refhost::ServiceHost>(scene);
        resetHostServices();
        hostServices.globalFunc = refhost::ServiceHost::globalFunc();
        if (const char* error = acquireInstanceServices()) {
            std::fprintf(stderr, "services: %s\n", error);
            std::abort();
        }
        instancer = std::make_unique<OstrelInstanceObject>(
            reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(grid)));
        instancer->representatives[0].object =
            reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(cube));
    }
    ~PointEmitterScene() {
        forgetSets();
        instancer.reset();
        releaseInstanceServices();
        resetHostServices();
    }
};

void BM_BuildSets(benchmark::State& state) {
    PointEmitterScene s(state.range(0));
    forgetSets();
    const long long before = liveBytes.load();
    peakBytes.store(before);
    buildSets();
    const long long held = liveBytes.load() - before;
    const long long peak = peakBytes.load() - before;
    const auto instances = static_cast<double>(
        dynamic_cast<const InstanceTree&>(*opaqueSet->root()).tree().elementCount());

    for (auto _ : state) {
        state.PauseTiming();
        forgetSets();
        state.ResumeTiming();
        buildSets();
    }
    state.counters["instances"] = instances;
    // Seconds per instance (shown with an SI prefix: "300n" is 300 ns).
    state.counters["time/instance"] =
        benchmark::Counter(instances * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes/instance"] = static_cast<double>(held) / instances;
    state.counters["peak bytes/instance"] = static_cast<double>(peak) / instances;
}

// The objects' answers to the filters: no shadow options, no exclusions, no clip maps.
struct PlainHost final : ObjectHostInfo {
    int shadowOptions(LWItemID) const override { return 0; }
    bool excluded(LWItemID, LWItemID) const override { return false; }
    LWTextureID clipMap(LWItemID) const override { return nullptr; }
};

// A cube of edge 0.05 centred on the origin: the representative every surface instance shows.
struct Representative {
    PlainHost host;
    ObjectGeometry geometry;
    GroupQueries groups;

    Representative() {
        MeshArrays mesh;
        for (int k = 0; k < 8; ++k) {
            PointRecord p{};
            const float c[3] = {(k & 1) ? 0.025f : -0.025f, (k & 2) ? 0.025f : -0.025f,
                                (k & 4) ? 0.025f : -0.025f};
            for (int a = 0; a < 3; ++a)
                p.position[a] = p.basePosition[a] = c[a];
            p.id = reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(k + 1));
            mesh.points.push_back(p);
        }
        mesh.corners = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (std::uintptr_t i = 1; i <= 6; ++i) {
            mesh.polygonIds.push_back(reinterpret_cast<LWPolID>(i));
            mesh.surfaces.push_back(nullptr);
        }
        buildObjectGeometry(geometry, mesh, [](LWSurfaceID) { return SurfaceShape{0.0, true}; });
        groups = buildGroupQueries(geometry, [](LWSurfaceID) { return GeometryGroup::Opaque; }, host);
    }
    const Intersectable& group() const { return *groups[0]; }
};

// A grid of about `polygons` unit quads in the XZ plane: the emitter's polygons.
std::shared_ptr<SurfaceEmitterMesh> gridEmitter(std::int64_t polygons) {
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(polygons))));
    auto mesh = std::make_shared<SurfaceEmitterMesh>();
    mesh->cornerStart.push_back(0);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const auto x = static_cast<float>(i), z = static_cast<float>(j);
            for (Vec3f c : {Vec3f{x, 0, z}, Vec3f{x, 0, z + 1}, Vec3f{x + 1, 0, z + 1}, Vec3f{x + 1, 0, z}})
                mesh->corners.push_back(c);
            mesh->cornerStart.push_back(static_cast<std::uint32_t>(mesh->corners.size()));
            mesh->polygons.push_back(
                reinterpret_cast<LWPolID>(static_cast<std::uintptr_t>(mesh->polygons.size() + 1)));
        }
    return mesh;
}

int instancerIdentity = 0; // stands for the instancer object

void BM_SurfaceBuild(benchmark::State& state) {
    const Representative rep;
    const double residentBefore = residentMegabytes();
    const long long before = liveBytes.load();
    std::shared_ptr<SurfaceEmitterMesh> mesh = gridEmitter(state.range(0));
    auto query = std::make_unique<SurfaceQuery>(mesh, &rep.group(), rep.group().box,
                                                &instancerIdentity, rep.host);
    const long long held = liveBytes.load() - before;
    const double residentAfter = residentMegabytes();
    const auto polygons = static_cast<double>(mesh->polygonCount());
    const auto instances = static_cast<double>(mesh->instanceCount());
    mesh.reset(); // the query keeps it
    for (auto _ : state) {
        query.reset();
        query = std::make_unique<SurfaceQuery>(gridEmitter(state.range(0)), &rep.group(),
                                               rep.group().box, &instancerIdentity, rep.host);
    }
    state.counters["polygons"] = polygons;
    state.counters["instances"] = instances;
    state.counters["bytes/polygon"] = static_cast<double>(held) / polygons;
    state.counters["bytes/instance"] = static_cast<double>(held) / instances;
    state.counters["resident MB"] = residentAfter;
    state.counters["resident MB grown"] = residentAfter - residentBefore;
}

// Rays from above the grid, tilted, aimed at random points of it.
std::vector<RayQuery> raysOver(std::int64_t polygons, int count) {
    const double side = std::round(std::sqrt(static_cast<double>(polygons)));
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> at(0.0, side);
    std::vector<RayQuery> rays;
    for (int r = 0; r < count; ++r) {
        const double target[3] = {at(rng), 0.0, at(rng)};
        double d[3] = {0.3, -1.0, 0.2};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& v : d)
            v /= len;
        const double t = 3.0 / -d[1]; // from height 3
        const double o[3] = {target[0] - t * d[0], 3.0, target[2] - t * d[2]};
        rays.push_back(makeRay(o, d));
    }
    return rays;
}

void nearestRays(benchmark::State& state, const Intersectable& set, std::int64_t polygons) {
    const std::vector<RayQuery> rays = raysOver(polygons, 4096);
    std::int64_t hits = 0, traced = 0;
    for (auto _ : state) {
        for (const RayQuery& ray : rays) {
            RTreeObjectIntersect hit;
            hits += set.nearestHit(ray, hit) ? 1 : 0;
        }
        traced += static_cast<std::int64_t>(rays.size());
    }
    state.SetItemsProcessed(traced);
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(traced),
                                                  benchmark::Counter::kIsRate);
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(traced);
}

void BM_SurfaceNearest(benchmark::State& state) {
    const Representative rep;
    InstanceSet set(std::make_unique<SurfaceQuery>(gridEmitter(state.range(0)), &rep.group(),
                                                   rep.group().box, &instancerIdentity, rep.host));
    nearestRays(state, set, state.range(0));
}

void BM_StoredNearest(benchmark::State& state) {
    const Representative rep;
    const std::shared_ptr<SurfaceEmitterMesh> mesh = gridEmitter(state.range(0));
    const long long before = liveBytes.load();
    std::vector<std::unique_ptr<Intersectable>> instances;
    instances.reserve(mesh->instanceCount());
    forEachSurfaceInstance(*mesh, [&](std::size_t k, int, const SurfaceCell&, const InstanceNode& n) {
        instances.push_back(std::make_unique<RenderInstance>(
            reinterpret_cast<PathId>(mesh->polygons[k]), &rep.group(), n));
    });
    const auto count = static_cast<double>(instances.size());
    InstanceSet set(std::make_unique<InstanceTree>(std::move(instances)));
    state.counters["bytes/instance"] = static_cast<double>(liveBytes.load() - before) / count;
    nearestRays(state, set, state.range(0));
}

BENCHMARK(BM_BuildSets)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceNearest)->Arg(1024)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredNearest)->Arg(1024)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace varnix

BENCHMARK_MAIN();
