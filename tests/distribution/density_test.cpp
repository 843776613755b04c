// Representative choice by density and density maps, and the scale map, on meshes served by the
// reference host.
#include "framework/host/lwmeshes.h"
#include "tests/distribution/nodes_at_host_time.h"
#include "tests/support/host_scene.h"
#include "vecmath/matrix34.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace varnix {
namespace {

using refhost::gridMesh;
using test::HostScene;
using test::nodesAtHostTime;
using test::polygonMesh;

constexpr int gridSide = 100; // 10,000 points: loose statistical bounds below

struct DensityCase {
    const char* name;
    std::vector<double> densities;
    std::vector<double> expectedShares; // per representative, of all points
};

TEST(Density, SumsBelowOneLeaveElementsEmptyAndAboveOneActAsWeights) {
    const DensityCase cases[] = {
        {"half", {0.5}, {0.5}},
        {"two quarters", {0.25, 0.25}, {0.25, 0.25}},
        {"two full", {1.0, 1.0}, {0.5, 0.5}},
        {"three to one", {3.0, 1.0}, {0.75, 0.25}},
        {"zero", {0.0, 0.0}, {0.0, 0.0}},
    };
    HostScene s;
    auto grid = s.builder.object("Grid", gridMesh(gridSide, gridSide));
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    for (const DensityCase& c : cases) {
        SCOPED_TRACE(c.name);
        instancer.representatives.assign(c.densities.size(), RepresentativeSettings{});
        for (std::size_t i = 0; i < c.densities.size(); ++i)
            instancer.representatives[i].density = c.densities[i];
        const InstanceLists lists = nodesAtHostTime(instancer);
        std::vector<int> counts(c.densities.size(), 0);
        for (std::int32_t index : lists.representativeIndex)
            ++counts[static_cast<std::size_t>(index)];
        const double total = gridSide * gridSide;
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_NEAR(counts[i] / total, c.expectedShares[i], 0.03) << "representative " << i;
    }
}

// A row of four points and a quad over them; weight map "w" with point values
// 0, 1, −1, 1 and, for the quad only, a per-polygon value 0.25 at point 0.
class WeightMaps : public ::testing::Test {
protected:
    void SetUp() override {
        refhost::ObjectMesh mesh =
            polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2, 3}, {0, 1, 2}});
        refhost::MeshLayer& layer = mesh.layers[0];
        refhost::VertexMap& w = layer.vertexMap(LWVMAP_WGHT, "w", 1);
        const std::array<float, 4> values = {0.0f, 1.0f, -1.0f, 1.0f};
        for (std::uint32_t p = 0; p < 4; ++p)
            w.pointValues[p] = {values[p]};
        w.polygonValues[{0u, 0u}] = {0.25f};
        layer.vertexMap(LWVMAP_WGHT, "flat", 2).pointValues[0] = {1.0f, 1.0f};
        layer.vertexMap(LWVMAP_RGB, "colour", 3).pointValues[0] = {1.0f, 1.0f, 1.0f};
        item = s.builder.object("Painted", mesh);
        s.start();
        instancer = &s.instancer(item);
    }

    HostScene s;
    refhost::ItemId item{};
    InstancerSettings* instancer = nullptr;
};

TEST_F(WeightMaps, DensityMapOnPointsKeepsOnlyWeightedPoints) {
    instancer->representatives[0].densityMap = "w";
    const InstanceLists lists = nodesAtHostTime(*instancer);
    // Point 0 (0) and point 2 (−1, counted as 0) get nothing; points 1 and 3 (1) get one each.
    ASSERT_EQ(lists.size(), 2u);
    const std::vector<LWPntID> points = test::frozenPointHandles(item);
    EXPECT_EQ(lists.sourceId[0], reinterpret_cast<SourceId>(points[1]));
    EXPECT_EQ(lists.sourceId[1], reinterpret_cast<SourceId>(points[3]));
}

TEST_F(WeightMaps, UnusableDensityMapsAreIgnored) {
    for (const char* name : {"missing", "flat", "colour"}) {
        instancer->representatives[0].densityMap = name;
        EXPECT_EQ(nodesAtHostTime(*instancer).size(), 4u) << name;
    }
}

TEST_F(WeightMaps, ScaleMapAveragesCornersWithPerPolygonValuesFirst) {
    instancer->emitterType = 1;
    RepresentativeSettings& rep = instancer->representatives[0];
    rep.scaleMap = "w";
    rep.scaleMin = rep.scaleMax = {2, 2, 2}; // "Random Size": the weight scales all three axes
    const InstanceLists lists = nodesAtHostTime(*instancer);
    ASSERT_EQ(lists.size(), 2u);
    // Quad: (0.25 + 1 + 0 + 1) / 4; triangle: (0 + 1 + 0) / 3, the −1 counting as 0.
    const double expected[] = {2 * 2.25 / 4, 2 * 1.0 / 3};
    for (int k = 0; k < 2; ++k) {
        const Matrix34 m = loadMatrix(lists.nodes[k].toWorld);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(length(m.column(axis)), expected[k], 1e-6) << k << " " << axis;
    }
    // Per point: the −1 point gets a zero scale, which the node keeps.
    instancer->emitterType = 0;
    const InstanceLists points = nodesAtHostTime(*instancer);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.nodes[2].toWorld[0], 0.0f);
    EXPECT_NEAR(points.nodes[1].toWorld[0], 2.0f, 1e-6f);
}

} // namespace
} // namespace varnix
