// The surface emitter's instances: the leaf cells of a patch, the order in which a cell's
// quarters are visited, where instances stand and their random values (hand-worked bytes), and
// the emitter's polygons read through the reference host, degenerate ones refused.
#include "distribution/surface_cells.h"
#include "distribution/surface_emitter_mesh.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "settings/instancer_settings.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace varnix {
namespace {

TEST(SurfaceCells, APatchHasSixtyFourLeavesOneEighthWideInRows) {
    const auto& leaves = surfaceLeafCells();
    for (int k = 0; k < surfaceCellsPerPatch; ++k) {
        const SurfaceCell& c = leaves[static_cast<std::size_t>(k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(c.uMin, static_cast<float>(k % 8) / 8.0f);
        EXPECT_EQ(c.uMax, static_cast<float>(k % 8 + 1) / 8.0f);
        EXPECT_EQ(c.vMin, static_cast<float>(k / 8) / 8.0f);
        EXPECT_EQ(c.vMax, static_cast<float>(k / 8 + 1) / 8.0f);
        EXPECT_TRUE(cellIsLeaf(c));
    }
}

TEST(SurfaceCells, QuartersArePoppedFromTheAscendingSidesFirst) {
    // The cell [0, 0.5] x [0, 0.5] splits at 0.25. Quarters named by their (u, v) lower corners
    // in quarter steps: "00" is [0, 0.25] x [0, 0.25], "10" is [0.25, 0.5] x [0, 0.25].
    struct Case {
        bool uAscending, vAscending;
        std::vector<std::string> popOrder;
    };
    const Case cases[] = {
        {true, true, {"00", "10", "01", "11"}},
        {false, true, {"10", "00", "11", "01"}},
        {true, false, {"01", "11", "00", "10"}},
        {false, false, {"11", "01", "10", "00"}},
    };
    for (const Case& c : cases) {
        SurfaceCell quarters[4];
        splitCell(SurfaceCell{0.0f, 0.5f, 0.0f, 0.5f, c.uAscending, c.vAscending}, quarters);
        std::vector<std::string> popped;
        for (int k = 3; k >= 0; --k) {
            const SurfaceCell& q = quarters[k];
            EXPECT_EQ(q.uMax - q.uMin, 0.25f);
            EXPECT_EQ(q.uAscending, c.uAscending);
            EXPECT_EQ(q.vAscending, c.vAscending);
            popped.push_back(std::string(q.uMin == 0.0f ? "0" : "1") + (q.vMin == 0.0f ? "0" : "1"));
        }
        EXPECT_EQ(popped, c.popOrder) << c.uAscending << c.vAscending;
    }
}

TEST(SurfaceCells, RandomValuesFromTheCellsBytes) {
    // Worked by hand from the float bytes of uMin + uMax, vMin + vMax and the polygon key
    // patch * 726361 + polygon * 1471.
    struct Case {
        int patch;
        std::uint32_t polygon;
        SurfaceCell cell;
        double random;
    };
    const Case cases[] = {
        // 0.125f = 3E000000, 1471.0f = 44B7E000: 130 ^ 6 ^ 233 = 109.
        {0, 1, SurfaceCell{0.0f, 0.125f, 0.0f, 0.125f}, 109.0 / 256.0},
        // 1.875f = 3FF00000, 1.125f = 3F900000, 1457135.0f = 49B1DF78: 145 ^ 179 ^ 159 = 189.
        {2, 3, SurfaceCell{0.875f, 1.0f, 0.5f, 0.625f}, 189.0 / 256.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(surfaceCellRandom(c.patch, c.polygon, c.cell), c.random) << c.patch;
}

// A square of side 2 in the XZ plane at height 1, as a host would hand its corners.
SurfaceEmitterMesh squareEmitter() {
    SurfaceEmitterMesh mesh;
    mesh.corners = {{0, 1, 0}, {2, 1, 0}, {2, 1, 2}, {0, 1, 2}};
    mesh.cornerStart = {0, 4};
    mesh.polygons = {reinterpret_cast<LWPolID>(std::uintptr_t{7})};
    return mesh;
}

TEST(SurfaceCells, TheInstancesOfASquareStandOnASixteenBySixteenGrid) {
    // Four patches of 1 x 1, each an 8 x 8 grid: instance centres at (j + 1/2) / 8 in x and z.
    std::set<std::tuple<float, float, float>> positions;
    std::set<double> randoms;
    int count = 0;
    forEachSurfaceInstance(squareEmitter(), [&](std::size_t polygon, int, const SurfaceCell&,
                                                const InstanceNode& node) {
        EXPECT_EQ(polygon, 0u);
        positions.insert({node.toWorld[3], node.toWorld[7], node.toWorld[11]});
        EXPECT_EQ(node.toLocal[3], -node.toWorld[3]);
        EXPECT_EQ(node.toWorld[0] * node.toWorld[5] * node.toWorld[10], 1.0f); // no rotation, scale
        randoms.insert(node.random);
        EXPECT_EQ(node.random * 256.0, static_cast<double>(static_cast<int>(node.random * 256.0)));
        ++count;
    });
    EXPECT_EQ(count, 256);
    std::set<std::tuple<float, float, float>> grid;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k)
            grid.insert({(static_cast<float>(i) + 0.5f) / 8.0f, 1.0f,
                         (static_cast<float>(k) + 0.5f) / 8.0f});
    EXPECT_EQ(positions, grid);
    EXPECT_GT(randoms.size(), 64u); // the hash spreads them over its 256 values
}

TEST(SurfaceCells, InstanceCountDependsOnCornersOnly) {
    test::HostScene s;
    const auto big = s.builder.object(
        "Big", test::polygonMesh({{0, 0, 0}, {100, 0, 0}, {0, 0, 100}, {1, 1, 1}, {2, 1, 1},
                                  {2, 1, 2}, {1, 1, 2}},
                                 {{0, 1, 2}, {3, 4, 5, 6}}));
    s.start();
    InstancerSettings& settings = s.instancer(big);
    settings.emitterType = EmitterType::Surface;
    SurfaceEmitterMesh mesh;
    ASSERT_TRUE(readSurfaceEmitterMesh(settings, DistributionHost::fromServices(), mesh));
    ASSERT_EQ(mesh.polygonCount(), 2u);
    EXPECT_EQ(mesh.cornerCount(0), 3);
    EXPECT_EQ(mesh.cornerCount(1), 4);
    EXPECT_EQ(mesh.instanceCount(), 192u + 256u); // a triangle 192, a quad 256, any size
    EXPECT_TRUE(isSurfaceEmitter(settings, DistributionHost::fromServices()));
}

TEST(SurfaceCells, APolygonWithFewerThanThreeCornersFailsTheRead) {
    test::HostScene s;
    const auto item = s.builder.object(
        "Broken", test::polygonMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1}}));
    s.start();
    InstancerSettings& settings = s.instancer(item);
    settings.emitterType = EmitterType::Surface;
    SurfaceEmitterMesh mesh;
    try {
        readSurfaceEmitterMesh(settings, DistributionHost::fromServices(), mesh);
        FAIL() << "a two-corner polygon was read";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "Exception thrown in SurfaceScaner::PolygonScan");
    }
    EXPECT_EQ(mesh.polygonCount(), 0u);
    ASSERT_EQ(test::HostScene::messages().size(), 1u);
    EXPECT_EQ(test::HostScene::messages()[0].second,
              "RTreeEmitterNode::RTreeEmitterNode: Degenerate polygon!");
}

} // namespace
} // namespace varnix
