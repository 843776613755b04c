// Node building through the reference host's mesh services, single thread: the point and polygon
// emitters over a grid of 1,000 x 1,000 points (998,001 quads) with random rotation on all three
// axes and random scale per axis, as buildNodes runs them for a viewport redraw or a render frame.
// Reports nodes per second; the lists are reused, so after the first run nothing is allocated
// per node.
#include "distribution/build_nodes.h"
#include "distribution/instance_lists.h"
#include "framework/host_services.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using namespace varnix;

// Points per grid side; VARNIX_BENCH_GRID_SIDE makes it smaller for profiling runs.
int gridSide() {
    static const int side = [] {
        const char* text = std::getenv("VARNIX_BENCH_GRID_SIDE");
        const int value = text ? std::atoi(text) : 0;
        return value > 1 ? value : 1000;
    }();
    return side;
}

// The grid scene, the host over it and one instancer on the grid, made once for all runs.
struct GridScene {
    refhost::Scene scene;
    std::unique_ptr<refhost::ServiceHost> host;
    std::unique_ptr<OstrelInstanceObject> instancer;

    GridScene() {
        refhost::SceneBuilder builder;
        const refhost::ItemId grid =
            builder.object("Grid", refhost::gridMesh(gridSide(), gridSide(), 0.01))
                .position({0, 1, 0})
                .rotation({0.3, 0.1, 0});
        scene = builder.build();
        host = std::make_unique<refhost::ServiceHost>(scene);
        hostServices.globalFunc = refhost::ServiceHost::globalFunc();
        if (const char* error = acquireInstanceServices()) {
            std::fprintf(stderr, "services: %s\n", error);
            std::abort();
        }
        instancer = std::make_unique<OstrelInstanceObject>(
            reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(grid)));
        RepresentativeSettings& rep = instancer->representatives[0];
        constexpr double pi = std::numbers::pi;
        rep.rotationMin = {-pi, -pi, -pi};
        rep.rotationMax = {pi, pi, pi};
        rep.scaleType = ScaleType::RandomScale;
        rep.scaleMin = {0.5, 0.5, 0.5};
        rep.scaleMax = {1.5, 1.5, 1.5};
    }
};

GridScene& gridScene() {
    static GridScene s;
    return s;
}

void buildWith(benchmark::State& state, int emitterType) {
    GridScene& s = gridScene();
    s.instancer->emitterType = emitterType;
    InstanceLists lists;
    for (auto _ : state) {
        lists.clear();
        s.instancer->buildNodes(lists);
        benchmark::DoNotOptimize(lists.nodes.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lists.size()));
    state.counters["nodes"] = static_cast<double>(lists.size());
    state.counters["nodes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * lists.size()), benchmark::Counter::kIsRate);
}

void BM_PointEmitter(benchmark::State& state) {
    buildWith(state, 0);
}
void BM_PolygonEmitter(benchmark::State& state) {
    buildWith(state, 1);
}

BENCHMARK(BM_PointEmitter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PolygonEmitter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
