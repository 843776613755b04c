// One full viewport preview of an instancer, as the host's redraw runs it: the custom object
// evaluate builds the instances of a grid emitter of 100,000 points (400 x 250) and draws them
// into an access that only counts calls, in axes mode and in bounding-box mode (a cube with a
// child cube as the representative, so the box walks a hierarchy). Single thread, in-process
// with the reference host's item, object and mesh services. Reports instances per second and
// the drawing calls per redraw.
#include "framework/host/lwcustobj.h"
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

constexpr int kColumns = 400;
constexpr int kRows = 250;

LWItemID handle(refhost::ItemId id) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
}

// The host side that does no drawing: every call is counted, so the figure is the module's.
struct CountingAccess {
    LWCustomObjAccess access{};
    std::int64_t calls = 0;

    static CountingAccess& of(void* data) { return *static_cast<CountingAccess*>(data); }

    CountingAccess() {
        access.view = LWVIEW_PERSP;
        access.dispData = this;
        access.setColor = [](void* d, const float*) { ++of(d).calls; };
        access.setPattern = [](void* d, int) { ++of(d).calls; };
        access.point = [](void* d, const double*, int) { ++of(d).calls; };
        access.line = [](void* d, const double*, const double*, int) { ++of(d).calls; };
    }
};

struct GridScene {
    refhost::Scene scene;
    std::unique_ptr<refhost::ServiceHost> host;
    std::unique_ptr<OstrelInstanceObject> instancer;

    GridScene() {
        refhost::SceneBuilder builder;
        const refhost::ItemId cube = builder.object("Cube", refhost::unitCube(0.1));
        builder.object("Knob", refhost::unitCube(0.05)).parent(cube).position({0, 0.1, 0});
        const refhost::ItemId grid =
            builder.object("Grid", refhost::gridMesh(kColumns, kRows, 0.2)).rotation({0.3, 0, 0});
        scene = builder.build();
        host = std::make_unique<refhost::ServiceHost>(scene);
        hostServices.globalFunc = refhost::ServiceHost::globalFunc();
        if (const char* error = acquireInstanceServices()) {
            std::fprintf(stderr, "services: %s\n", error);
            std::abort();
        }
        instancer = std::make_unique<OstrelInstanceObject>(handle(grid));
        RepresentativeSettings& rep = instancer->representatives[0];
        rep.object = handle(cube);
        constexpr double pi = std::numbers::pi;
        rep.rotationMin = {-pi, 0, 0};
        rep.rotationMax = {pi, 0, 0};
        rep.scaleMin = {0.5, 0.5, 0.5};
        rep.scaleMax = {1.5, 1.5, 1.5};
    }
};

GridScene& gridScene() {
    static GridScene s;
    return s;
}

void previewWith(benchmark::State& state, int previewType, bool selected) {
    GridScene& s = gridScene();
    s.instancer->previewType = previewType;
    CountingAccess counter;
    counter.access.flags = selected ? LWCOFL_SELECTED : 0;
    for (auto _ : state) {
        counter.calls = 0;
        s.instancer->evaluate(&counter.access);
        benchmark::DoNotOptimize(counter.calls);
    }
    const double instances = static_cast<double>(kColumns) * kRows;
    state.counters["instances"] = instances;
    state.counters["calls/redraw"] = static_cast<double>(counter.calls);
    state.counters["instances/s"] = benchmark::Counter(
        instances * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PreviewAxes(benchmark::State& state) {
    previewWith(state, 1, false);
}
void BM_PreviewBoxes(benchmark::State& state) {
    previewWith(state, 2, false);
}
// Building alone (preview type outside the list: nodes are built and nothing is drawn), to
// separate the emitter's share of a redraw from the drawing's.
void BM_PreviewBuildOnly(benchmark::State& state) {
    previewWith(state, 3, false);
}

BENCHMARK(BM_PreviewAxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewBoxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PreviewBuildOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
