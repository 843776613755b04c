// R-tree benchmarks, split by phase: build (1,000 to 1,000,000 elements, boxes stored by value and
// boxes reached through pointers as instance trees hold them), then nearestHit, anyHit and
// collectHits over random boxes with incoherent (random) and coherent (parallel, camera-like) rays.
//
// Each traversal benchmark reports, besides rays per second, the work per ray measured in an
// untimed pass (boxTests, elementSteps, hits per ray, stack peak) and the heap allocations per ray
// during the timed loop (the traversals must make none). Build benchmarks report the tree shape.
#include "spatial/rtree.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <vector>

// Every heap allocation of the program is counted, so that a benchmark can show that a phase makes
// none. The memory functions stay out of line so that the compiler does not pair the replaced
// operators with malloc and free itself.
namespace {
std::atomic<long long> allocationCount{0};

[[gnu::noinline]] void* acquireMemory(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void releaseMemory(void* p) {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = acquireMemory(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    releaseMemory(p);
}
void operator delete(void* p, std::size_t) noexcept {
    releaseMemory(p);
}

namespace varnix {
namespace {

struct Ray {
    double origin[3];
    double direction[3];
    double inverseDirection[3];
    double farDistance;
};

struct Hit {
    std::uint32_t id = 0;
    double distance = 0.0;
};

struct BoxElement {
    Box box;
    std::uint32_t id;
};

bool hitBox(const Box& box, const Ray& ray, double& t) {
    return rayHitsBox(box, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t);
}

// Boxes stored by value in the tree (as surface emitter nodes are); the element step is a box test.
struct ValueKind {
    using Element = BoxElement;
    using Ray = varnix::Ray;
    using Hit = varnix::Hit;
    using HitList = std::vector<std::uint32_t>;

    float key(const BoxElement& e, int axis) const { return e.box.min[axis]; }
    Box box(const BoxElement& e) const { return e.box; }
    bool elementNearest(const BoxElement& e, const Ray& ray, Hit& hit) const {
        double t;
        if (!hitBox(e.box, ray, t)) return false;
        hit.id = e.id;
        hit.distance = t;
        return true;
    }
    bool elementAny(const BoxElement& e, const Ray& ray) const {
        double t;
        return hitBox(e.box, ray, t);
    }
    void elementCollect(const BoxElement& e, HitList& list, const Ray& ray) const {
        double t;
        if (hitBox(e.box, ray, t)) list.push_back(e.id);
    }
    double hitDistance(const Hit& hit) const { return hit.distance; }
};

// Boxes reached through pointers, keyed by their minimum, as an instance tree holds its elements.
struct PointerKind {
    using Element = const BoxElement*;
    using Ray = varnix::Ray;
    using Hit = varnix::Hit;
    using HitList = std::vector<std::uint32_t>;

    float key(const BoxElement* e, int axis) const { return e->box.min[axis]; }
    Box box(const BoxElement* e) const { return e->box; }
    bool elementNearest(const BoxElement* e, const Ray& ray, Hit& hit) const {
        return ValueKind{}.elementNearest(*e, ray, hit);
    }
    bool elementAny(const BoxElement* e, const Ray& ray) const {
        return ValueKind{}.elementAny(*e, ray);
    }
    void elementCollect(const BoxElement* e, HitList& list, const Ray& ray) const {
        ValueKind{}.elementCollect(*e, list, ray);
    }
    double hitDistance(const Hit& hit) const { return hit.distance; }
};

constexpr double worldHalfSize = 100.0;

// n boxes in [-100, 100]^3 whose edges average half the mean spacing, so that a ray crosses a
// realistic handful of them.
std::vector<BoxElement> randomBoxes(std::int64_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    const double spacing = 2 * worldHalfSize / std::cbrt(static_cast<double>(n));
    std::uniform_real_distribution<float> pos(-worldHalfSize, worldHalfSize);
    std::uniform_real_distribution<float> edge(0.0f, static_cast<float>(spacing));
    std::vector<BoxElement> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        BoxElement& e = out[static_cast<std::size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            e.box.min[a] = pos(rng);
            e.box.max[a] = e.box.min[a] + edge(rng);
        }
        e.id = static_cast<std::uint32_t>(i);
    }
    return out;
}

Ray makeRay(const double o[3], const double d[3]) {
    Ray r{};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int a = 0; a < 3; ++a) {
        r.origin[a] = o[a];
        r.direction[a] = d[a] / len;
        r.inverseDirection[a] = r.direction[a] == 0.0 ? 0.0 : 1.0 / r.direction[a];
    }
    r.farDistance = 1e14;
    return r;
}

constexpr int rayCount = 4096;

// Incoherent: random origins inside the world, random directions.
std::vector<Ray> incoherentRays() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-worldHalfSize, worldHalfSize), dir(-1, 1);
    std::vector<Ray> out;
    while (out.size() < rayCount) {
        const double o[3] = {pos(rng), pos(rng), pos(rng)};
        const double d[3] = {dir(rng), dir(rng), dir(rng)};
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 1e-6) out.push_back(makeRay(o, d));
    }
    return out;
}

// Coherent: a 64 x 64 pinhole camera outside the world looking at its centre, rays in scan order.
std::vector<Ray> coherentRays() {
    std::vector<Ray> out;
    const double eye[3] = {0.3, 0.2, -3 * worldHalfSize};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double d[3] = {(x - 31.5) / 64 * 0.8, (y - 31.5) / 64 * 0.8, 1.0};
            out.push_back(makeRay(eye, d));
        }
    }
    return out;
}

void reportShape(benchmark::State& state, const RTreeStatistics& s) {
    state.counters["depth"] = s.depth;
    state.counters["leafFill"] = s.leafFill;
    state.counters["internalNodes"] = s.internalCount;
}

// ---- build ----------------------------------------------------------------------------------

// Times building a tree of kind K from copies of `source`, one build per iteration (the copy and
// the tree's destruction untimed), and reports the tree's shape and the first build's time.
template <class K>
void timeBuilds(benchmark::State& state, const std::vector<typename K::Element>& source) {
    RTreeStatistics shape;
    double firstBuild = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto elements = source;
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        RTree<K> tree(std::move(elements));
        benchmark::DoNotOptimize(tree.rootBox());
        const std::clock_t stop = std::clock();
        state.PauseTiming();
        if (firstBuild < 0)
            firstBuild = 1000.0 * static_cast<double>(stop - start) / CLOCKS_PER_SEC;
        shape = tree.statistics();
        { auto dropped = std::move(tree); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
    reportShape(state, shape);
    state.counters["firstBuild_ms"] = firstBuild;
}

void BM_BuildValues(benchmark::State& state) {
    timeBuilds<ValueKind>(state, randomBoxes(state.range(0), 1));
}

void BM_BuildPointers(benchmark::State& state) {
    const auto boxes = randomBoxes(state.range(0), 1);
    std::vector<const BoxElement*> source;
    for (const BoxElement& b : boxes)
        source.push_back(&b);
    timeBuilds<PointerKind>(state, source);
}

BENCHMARK(BM_BuildValues)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPointers)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

// ---- traversals -----------------------------------------------------------------------------

enum class Query { nearest, any, collect };

struct Scene {
    RTree<ValueKind> tree;
    std::vector<Ray> incoherent = incoherentRays();
    std::vector<Ray> coherent = coherentRays();
};

const Scene& sceneOf(std::int64_t n) {
    static std::unique_ptr<Scene> cached[8];
    const int slot = static_cast<int>(std::log10(static_cast<double>(n)));
    if (!cached[slot]) {
        cached[slot] = std::make_unique<Scene>();
        cached[slot]->tree.build(randomBoxes(n, 2));
    }
    return *cached[slot];
}

// Runs one query; returns the number of hits it found.
std::size_t runQuery(const RTree<ValueKind>& tree, Query query, const Ray& ray,
                     std::vector<std::uint32_t>& list, TraversalCounts* counts) {
    Hit hit;
    switch (query) {
    case Query::nearest:
        return counts ? tree.nearestHit(ray, hit, *counts) : tree.nearestHit(ray, hit);
    case Query::any:
        return counts ? tree.anyHit(ray, *counts) : tree.anyHit(ray);
    case Query::collect:
        list.clear();
        if (counts) {
            tree.collectHits(list, ray, *counts);
        } else {
            tree.collectHits(list, ray);
        }
        return list.size();
    }
    return 0;
}

void traversal(benchmark::State& state, Query query, bool coherent) {
    const Scene& scene = sceneOf(state.range(0));
    const std::vector<Ray>& rays = coherent ? scene.coherent : scene.incoherent;
    std::vector<std::uint32_t> list;
    list.reserve(1 << 16); // collected ids; reserved so that only the traversal is measured

    // Untimed pass: the work per ray.
    TraversalCounts counts;
    std::size_t hits = 0;
    for (const Ray& ray : rays)
        hits += runQuery(scene.tree, query, ray, list, &counts);

    const long long allocationsBefore = allocationCount.load();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(runQuery(scene.tree, query, rays[i], list, nullptr));
        i = (i + 1) % rays.size();
    }
    const long long allocations = allocationCount.load() - allocationsBefore;

    const double perRay = 1.0 / static_cast<double>(rays.size());
    state.SetItemsProcessed(state.iterations());
    state.counters["boxTests/ray"] = static_cast<double>(counts.boxTests) * perRay;
    state.counters["elementSteps/ray"] = static_cast<double>(counts.elementSteps) * perRay;
    state.counters["hits/ray"] = static_cast<double>(hits) * perRay;
    state.counters["stackPeak"] = static_cast<double>(counts.stackPeak);
    state.counters["allocs/ray"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_NearestIncoherent(benchmark::State& s) {
    traversal(s, Query::nearest, false);
}
void BM_NearestCoherent(benchmark::State& s) {
    traversal(s, Query::nearest, true);
}
void BM_AnyIncoherent(benchmark::State& s) {
    traversal(s, Query::any, false);
}
void BM_AnyCoherent(benchmark::State& s) {
    traversal(s, Query::any, true);
}
void BM_CollectIncoherent(benchmark::State& s) {
    traversal(s, Query::collect, false);
}
void BM_CollectCoherent(benchmark::State& s) {
    traversal(s, Query::collect, true);
}

BENCHMARK(BM_NearestIncoherent)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_NearestCoherent)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AnyIncoherent)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AnyCoherent)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_CollectIncoherent)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_CollectCoherent)->Arg(1000)->Arg(100000)->Arg(1000000);

} // namespace
} // namespace varnix

// Memory policy. This machine's first touch of fresh pages is expensive (a page fault per 4 KB),
// and by default glibc hands large blocks back to the system when they are freed, so every build
// would pay for its arrays' pages again. A renderer that rebuilds its trees frame after frame
// reuses the same heap memory, so the figures are taken that way: malloc keeps freed memory.
// Set VARNIX_BENCH_COLD_MEMORY=1 to measure builds that touch fresh pages every time instead; the
// firstBuild_ms counter shows the processor time of the first build (fresh pages) in either
// mode.
int main(int argc, char** argv) {
    if (std::getenv("VARNIX_BENCH_COLD_MEMORY") == nullptr) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
