#include "refhost/subdiv/catmull_clark_freeze.h"

#include <opensubdiv/far/error.h>
#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/far/topologyRefinerFactory.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "refhost/scene/four_cc.h"

namespace refhost {
namespace {

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
// Refined points whose interpolated map coverage stays below this carry no map value.
constexpr float kMinCoverage = 1e-6f;
constexpr int kMaxMapDimension = 4;
// The most points an object file's polygon can hold (a 10-bit count); larger built patches are
// left out rather than handed to the refiner, whose face sizes are bounded too.
constexpr std::size_t kMaxPatchSize = 1023;

bool isPatch(const MeshPolygon& p) {
    return p.type == polygon_type::kSubd || p.type == polygon_type::kPatch;
}

// A patch's point list as the refiner can take it, or nothing for a degenerate patch: repeated
// neighbours (also across the wrap) collapse; fewer than 3 points left, any other repeat, an
// index outside the layer or more than kMaxPatchSize points rejects it.
std::optional<std::vector<std::uint32_t>> cleanPatch(const MeshPolygon& p, std::size_t pointCount) {
    if (p.vertices.size() > kMaxPatchSize) return std::nullopt;
    std::vector<std::uint32_t> v;
    v.reserve(p.vertices.size());
    for (std::uint32_t i : p.vertices) {
        if (i >= pointCount) return std::nullopt;
        if (v.empty() || v.back() != i) v.push_back(i);
    }
    while (v.size() > 1 && v.front() == v.back())
        v.pop_back();
    if (v.size() < 3) return std::nullopt;
    std::vector<std::uint32_t> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
    return v;
}

struct CleanPatch {
    std::size_t polygon = 0; // index in the cage
    std::vector<std::uint32_t> vertices;
};

std::vector<CleanPatch> cleanPatches(const MeshLayer& cage) {
    std::vector<CleanPatch> out;
    for (std::size_t i = 0; i < cage.polygons.size(); ++i) {
        if (!isPatch(cage.polygons[i])) continue;
        if (auto v = cleanPatch(cage.polygons[i], cage.points.size()))
            out.push_back({i, std::move(*v)});
    }
    return out;
}

// Refined quads of the patches at `level` >= 1: an n-sided patch gives n quads at level 1 and
// each quad four at every further level.
std::uint64_t refinedFaceCount(const std::vector<CleanPatch>& patches, int level) {
    std::uint64_t corners = 0;
    for (const CleanPatch& p : patches)
        corners += p.vertices.size();
    return corners << (2 * (level - 1));
}

int effectiveLevel(const std::vector<CleanPatch>& patches, int level) {
    int l = std::clamp(level, 0, kMaxSubdivisionLevel);
    while (l > 0 && refinedFaceCount(patches, l) > kMaxFrozenFaces)
        --l;
    return l;
}

// Primvars in the form the refiner interpolates.
struct Position {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    void Clear(void* = nullptr) { x = y = z = 0.0f; }
    void AddWithWeight(const Position& s, float w) {
        x += w * s.x;
        y += w * s.y;
        z += w * s.z;
    }
};

struct MapValue {
    float v[kMaxMapDimension] = {0.0f, 0.0f, 0.0f, 0.0f};
    float coverage = 0.0f; // 1 where the cage lists a value, interpolated like the values
    void Clear(void* = nullptr) { *this = MapValue{}; }
    void AddWithWeight(const MapValue& s, float w) {
        for (int i = 0; i < kMaxMapDimension; ++i)
            v[i] += w * s.v[i];
        coverage += w * s.coverage;
    }
};

// Interpolates base-level values through every refined level, then takes the final level's
// vertices to their limit positions.
template <class T>
std::vector<T> refineToLimit(const Far::TopologyRefiner& refiner, std::vector<T> values) {
    Far::PrimvarRefiner primvars(refiner);
    for (int level = 1; level <= refiner.GetMaxLevel(); ++level) {
        std::vector<T> next(static_cast<std::size_t>(refiner.GetLevel(level).GetNumVertices()));
        const T* src = values.data();
        T* dst = next.data();
        primvars.Interpolate(level, src, dst);
        values.swap(next);
    }
    std::vector<T> limit(values.size());
    const T* src = values.data();
    T* dst = limit.data();
    primvars.Limit(src, dst);
    return limit;
}

void silentError(Far::ErrorType, const char*) {}
void silentWarning(const char*) {}

// The refiner reports bad topology through process-wide callbacks that print by default; the
// freeze handles those cases itself (a failed refinement keeps the cage), so they stay quiet.
void silenceRefinerMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        Far::SetErrorCallback(silentError);
        Far::SetWarningCallback(silentWarning);
    });
}

std::unique_ptr<Far::TopologyRefiner> makeRefiner(const std::vector<CleanPatch>& patches,
                                                  int vertexCount,
                                                  const std::vector<std::uint32_t>& toRefiner,
                                                  int level) {
    std::vector<int> sizes;
    std::vector<Far::Index> indices;
    sizes.reserve(patches.size());
    for (const CleanPatch& p : patches) {
        sizes.push_back(static_cast<int>(p.vertices.size()));
        for (std::uint32_t v : p.vertices)
            indices.push_back(static_cast<Far::Index>(toRefiner[v]));
    }
    Far::TopologyDescriptor desc;
    desc.numVertices = vertexCount;
    desc.numFaces = static_cast<int>(sizes.size());
    desc.numVertsPerFace = sizes.data();
    desc.vertIndicesPerFace = indices.data();

    Sdc::Options sdc;
    sdc.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
    using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
    silenceRefinerMessages();
    std::unique_ptr<Far::TopologyRefiner> refiner(
        Factory::Create(desc, Factory::Options(Sdc::SCHEME_CATMARK, sdc)));
    if (!refiner) return nullptr;

    Far::TopologyRefiner::UniformOptions uniform(level);
    uniform.orderVerticesFromFacesFirst = true; // vertex-born points last: see the header
    uniform.fullTopologyInLastLevel = true;     // the limit projection needs it
    refiner->RefineUniform(uniform);
    if (refiner->GetMaxLevel() != level) return nullptr;
    return refiner;
}

// Level 0: every polygon as it is, patches turned into faces.
MeshLayer cageAsFaces(const MeshLayer& cage) {
    MeshLayer out = cage;
    for (MeshPolygon& p : out.polygons)
        if (isPatch(p)) p.type = polygon_type::kFace;
    return out;
}

// For each final-level face, the index (into `patches`) of the patch it comes from.
std::vector<std::uint32_t> baseFaceOfFinalFaces(const Far::TopologyRefiner& refiner) {
    std::vector<std::uint32_t> base(static_cast<std::size_t>(refiner.GetLevel(0).GetNumFaces()));
    for (std::size_t f = 0; f < base.size(); ++f)
        base[f] = static_cast<std::uint32_t>(f);
    for (int level = 0; level < refiner.GetMaxLevel(); ++level) {
        const Far::TopologyLevel& parent = refiner.GetLevel(level);
        std::vector<std::uint32_t> next(
            static_cast<std::size_t>(refiner.GetLevel(level + 1).GetNumFaces()), kNoIndex);
        for (int f = 0; f < parent.GetNumFaces(); ++f) {
            Far::ConstIndexArray children = parent.GetFaceChildFaces(f);
            for (int c = 0; c < children.size(); ++c)
                next[static_cast<std::size_t>(children[c])] = base[static_cast<std::size_t>(f)];
        }
        base.swap(next);
    }
    return base;
}

// Everything about one freeze that the vertex maps need besides the layers.
struct Renumbering {
    const Far::TopologyRefiner* refiner = nullptr; // null when no patch survived
    std::vector<std::uint32_t> cageToRefiner;      // kNoIndex: not a patch point
    std::vector<std::uint32_t> cageToOut;          // kNoIndex: not kept as a cage point
    std::vector<std::uint32_t> polygonToOut;       // kept non-patch polygons; else kNoIndex
    int refinerVertices = 0;
    std::size_t refinedPoints = 0; // points of the final level, at the front of the output
};

void carryRefinedValues(const VertexMap& map, const Renumbering& r, VertexMap& out) {
    if (!r.refiner || map.dimension < 1 || map.dimension > kMaxMapDimension) return;
    std::vector<MapValue> base(static_cast<std::size_t>(r.refinerVertices));
    bool any = false;
    for (const auto& [point, values] : map.pointValues) {
        if (point >= r.cageToRefiner.size() || r.cageToRefiner[point] == kNoIndex) continue;
        MapValue& b = base[r.cageToRefiner[point]];
        std::size_t n = std::min(values.size(), static_cast<std::size_t>(map.dimension));
        for (std::size_t i = 0; i < n; ++i)
            b.v[i] = values[i];
        b.coverage = 1.0f;
        any = true;
    }
    if (!any) return;
    // Unlisted points weigh 0 in a weight map; other maps average the listed points only.
    const bool isWeight = map.type == vmap_type::kWeight;
    std::vector<MapValue> limit = refineToLimit(*r.refiner, std::move(base));
    for (std::size_t i = 0; i < r.refinedPoints && i < limit.size(); ++i) {
        const MapValue& m = limit[i];
        if (m.coverage < kMinCoverage) continue;
        std::vector<float> v(static_cast<std::size_t>(map.dimension));
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = isWeight ? m.v[k] : m.v[k] / m.coverage;
        out.pointValues.emplace(static_cast<std::uint32_t>(i), std::move(v));
    }
}

VertexMap carryVertexMap(const VertexMap& map, const Renumbering& r) {
    VertexMap out;
    out.type = map.type;
    out.name = map.name;
    out.dimension = map.dimension;
    carryRefinedValues(map, r, out);
    for (const auto& [point, values] : map.pointValues)
        if (point < r.cageToOut.size() && r.cageToOut[point] != kNoIndex)
            out.pointValues.emplace(r.cageToOut[point], values);
    for (const auto& [key, values] : map.polygonValues) {
        auto [point, polygon] = key;
        if (point >= r.cageToOut.size() || r.cageToOut[point] == kNoIndex) continue;
        if (polygon >= r.polygonToOut.size() || r.polygonToOut[polygon] == kNoIndex) continue;
        out.polygonValues.emplace(std::make_pair(r.cageToOut[point], r.polygonToOut[polygon]),
                                  values);
    }
    return out;
}

bool allInRange(const MeshPolygon& p, std::size_t pointCount) {
    return std::all_of(p.vertices.begin(), p.vertices.end(),
                       [&](std::uint32_t v) { return v < pointCount; });
}

MeshPolygon refinedQuad(const MeshPolygon& base, Far::ConstIndexArray vertices) {
    MeshPolygon q;
    q.type = polygon_type::kFace;
    q.vertices.reserve(static_cast<std::size_t>(vertices.size()));
    for (int i = 0; i < vertices.size(); ++i)
        q.vertices.push_back(static_cast<std::uint32_t>(vertices[i]));
    q.surface = base.surface;
    q.part = base.part;
    q.smoothingGroup = base.smoothingGroup;
    q.flags = base.flags;
    return q;
}

} // namespace

int effectiveSubdivisionLevel(const MeshLayer& cage, int level) {
    return effectiveLevel(cleanPatches(cage), level);
}

MeshLayer catmullClarkFreeze(const MeshLayer& cage, int level) {
    if (!cage.hasPatches()) return cage;
    const std::vector<CleanPatch> patches = cleanPatches(cage);
    level = effectiveLevel(patches, level);
    if (level <= 0) return cageAsFaces(cage);
    const std::size_t pointCount = cage.points.size();

    // Step 1: number the patch points for the refiner, in cage order.
    Renumbering r;
    r.cageToRefiner.assign(pointCount, kNoIndex);
    for (const CleanPatch& p : patches)
        for (std::uint32_t v : p.vertices)
            r.cageToRefiner[v] = 0;
    for (std::size_t i = 0; i < pointCount; ++i)
        if (r.cageToRefiner[i] != kNoIndex)
            r.cageToRefiner[i] = static_cast<std::uint32_t>(r.refinerVertices++);

    // Step 2: refine. A refinement the refiner refuses keeps the cage as faces.
    std::unique_ptr<Far::TopologyRefiner> refiner;
    std::vector<Position> limit;
    if (!patches.empty()) {
        refiner = makeRefiner(patches, r.refinerVertices, r.cageToRefiner, level);
        if (!refiner) return cageAsFaces(cage);
        std::vector<Position> base(static_cast<std::size_t>(r.refinerVertices));
        for (std::size_t i = 0; i < pointCount; ++i)
            if (r.cageToRefiner[i] != kNoIndex)
                base[r.cageToRefiner[i]] = {cage.points[i].x, cage.points[i].y, cage.points[i].z};
        limit = refineToLimit(*refiner, std::move(base));
        r.refiner = refiner.get();
        r.refinedPoints = limit.size();
    }

    // Step 3: cage points that stay: those no patch uses and those another polygon needs.
    std::vector<bool> keep(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i)
        keep[i] = r.cageToRefiner[i] == kNoIndex;
    for (const MeshPolygon& p : cage.polygons)
        if (!isPatch(p) && allInRange(p, pointCount))
            for (std::uint32_t v : p.vertices)
                keep[v] = true;

    MeshLayer out;
    out.number = cage.number;
    out.name = cage.name;
    out.parent = cage.parent;
    out.pivot = cage.pivot;
    out.points.reserve(r.refinedPoints + pointCount);
    for (const Position& p : limit)
        out.points.push_back({p.x, p.y, p.z});
    r.cageToOut.assign(pointCount, kNoIndex);
    for (std::size_t i = 0; i < pointCount; ++i) {
        if (!keep[i]) continue;
        r.cageToOut[i] = static_cast<std::uint32_t>(out.points.size());
        out.points.push_back(cage.points[i]);
    }

    // Step 4: group the final faces by their patch (a counting sort keeps the refiner's order).
    std::vector<std::uint32_t> patchOfPolygon(cage.polygons.size(), kNoIndex);
    for (std::size_t i = 0; i < patches.size(); ++i)
        patchOfPolygon[patches[i].polygon] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> faceOrder;
    std::vector<std::size_t> groupStart(patches.size() + 1, 0);
    if (refiner) {
        std::vector<std::uint32_t> base = baseFaceOfFinalFaces(*refiner);
        for (std::uint32_t b : base)
            if (b != kNoIndex) ++groupStart[b + 1];
        for (std::size_t i = 1; i < groupStart.size(); ++i)
            groupStart[i] += groupStart[i - 1];
        faceOrder.resize(groupStart.back());
        std::vector<std::size_t> fill(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t f = 0; f < base.size(); ++f)
            if (base[f] != kNoIndex) faceOrder[fill[base[f]]++] = static_cast<std::uint32_t>(f);
    }

    // Step 5: polygons in cage order.
    r.polygonToOut.assign(cage.polygons.size(), kNoIndex);
    for (std::size_t i = 0; i < cage.polygons.size(); ++i) {
        const MeshPolygon& p = cage.polygons[i];
        if (isPatch(p)) {
            std::uint32_t patch = patchOfPolygon[i];
            if (patch == kNoIndex) continue; // degenerate: left out
            const Far::TopologyLevel& last = refiner->GetLevel(refiner->GetMaxLevel());
            for (std::size_t k = groupStart[patch]; k < groupStart[patch + 1]; ++k)
                out.polygons.push_back(
                    refinedQuad(p, last.GetFaceVertices(static_cast<int>(faceOrder[k]))));
            continue;
        }
        if (!allInRange(p, pointCount)) continue;
        MeshPolygon q = p;
        for (std::uint32_t& v : q.vertices)
            v = r.cageToOut[v];
        r.polygonToOut[i] = static_cast<std::uint32_t>(out.polygons.size());
        out.polygons.push_back(std::move(q));
    }

    // Step 6: vertex maps.
    out.vertexMaps.reserve(cage.vertexMaps.size());
    for (const VertexMap& m : cage.vertexMaps)
        out.vertexMaps.push_back(carryVertexMap(m, r));
    return out;
}

} // namespace refhost
