// The corner copies a PolygonTree keeps in slot order: each slot holds its own polygon's corners,
// and the tree's polygon test on them answers exactly as the test on the records does.
#include "spatial/polygon_math.h"
#include "spatial/polygon_tree.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/spatial/geometry_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace varnix {
namespace {

using test::Corner3;

// A ring of `count` corners around (cx, 0, cz) in the y = 0 plane, the odd ones lifted by `bend`.
std::vector<Corner3> ring(int count, float cx, float cz, float bend) {
    std::vector<Corner3> corners;
    for (int i = 0; i < count; ++i) {
        const double a = 6.283185307179586 * i / count;
        corners.push_back({cx + static_cast<float>(std::cos(a)), i % 2 ? bend : 0.0f,
                           cz + static_cast<float>(std::sin(a))});
    }
    return corners;
}

// Polygons of every kind the test meets, on one surface of the given sidedness: a triangle, a
// planar and a bent quad, a planar and a bent 20-gon (more than 16 corners), and a
// two-corner polygon, which is never hit.
std::unique_ptr<ObjectGeometry> assortedPolygons(bool doubleSided) {
    std::vector<Corner3> points;
    std::vector<std::vector<std::int32_t>> polygons;
    const auto add = [&](const std::vector<Corner3>& corners) {
        std::vector<std::int32_t> polygon;
        for (const Corner3& c : corners) {
            polygon.push_back(static_cast<std::int32_t>(points.size()));
            points.push_back(c);
        }
        polygons.push_back(polygon);
    };
    add(ring(3, 0, 0, 0));
    add(ring(4, 3, 0, 0));
    add(ring(4, 6, 0, 0.3f));
    add(ring(20, 0, 3, 0));
    add(ring(20, 3, 3, 0.2f));
    add({{6, 0, 3}, {7, 0, 3}});
    SurfaceShape shape;
    shape.doubleSided = doubleSided;
    return test::makeGeometry(points, polygons, shape);
}

struct SlotCornersFixture : ::testing::Test {
    std::unique_ptr<ObjectGeometry> single = assortedPolygons(false);
    std::unique_ptr<ObjectGeometry> both = assortedPolygons(true);
    test::FakeObjectHost host;
    std::unique_ptr<PolygonTree> tree;

    void SetUp() override {
        std::vector<ObjectCompactPolygon> polygons;
        for (const ObjectGeometry* g : {single.get(), both.get()})
            for (std::int32_t i = 0; i < g->polygonCount; ++i)
                polygons.push_back(ObjectCompactPolygon::encode(&g->polygons[i]));
        tree = std::make_unique<PolygonTree>(std::move(polygons), host);
    }
};

TEST_F(SlotCornersFixture, EverySlotHoldsItsOwnPolygonsCornersAndSidedness) {
    const PolygonRTree& t = tree->tree();
    ASSERT_EQ(t.elementCount(), 12);
    for (const ObjectCompactPolygon& e : t.elements()) {
        const PolygonRecord& p = *e.record();
        const SlotPolygonCorners::Slot s = t.kind().corners->slot(e);
        ASSERT_EQ(s.count, p.vertexCount);
        EXPECT_EQ(s.doubleSided, p.doubleSided);
        for (int i = 0; i < p.vertexCount; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(s.corners()[3 * i + a]),
                          std::bit_cast<std::uint32_t>(cornerPosition(p, i)[a]));
    }
}

TEST_F(SlotCornersFixture, TreeTestAnswersAsTheRecordTestBitForBit) {
    // Rays from above and below through a grid over all polygons, slanted so that the bent ones
    // are met off their plane, with and without culling.
    const PolygonRTree& t = tree->tree();
    for (const ObjectGeometry* g : {single.get(), both.get()})
        for (const int bent : {2, 4})
            ASSERT_EQ(polygonTag(g->polygons[bent]), nonPlanarTag);
    std::map<const PolygonRecord*, int> hits;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 24; ++j) {
            for (const double dy : {-1.0, 1.0}) {
                for (const bool cull : {true, false}) {
                    RayQuery q;
                    q.origin[0] = -1.2 + 0.21 * i, q.origin[1] = -2.0 * dy,
                    q.origin[2] = -1.1 + 0.2 * j;
                    q.direction[0] = 0.05, q.direction[1] = dy, q.direction[2] = -0.03;
                    normalizeOrUp(q.direction);
                    updateInverseDirection(q);
                    q.checkSidedness = cull;
                    const PolygonSearch search = PolygonSearch::ofRecord(q);
                    const PolygonRay ray(q, search);
                    for (const ObjectCompactPolygon& e : t.elements()) {
                        const PolygonRecord& p = *e.record();
                        double tTree = -1.0, tRecord = -1.0;
                        const int sideTree = t.kind().test(e, ray, tTree);
                        const int sideRecord =
                            polygonTest(p, e.tag(), q.origin, q.direction, q.farDistance,
                                        cull && !p.doubleSided, tRecord);
                        ASSERT_EQ(sideTree, sideRecord) << i << ", " << j;
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(tTree),
                                  std::bit_cast<std::uint64_t>(tRecord));
                        hits[&p] += sideTree != polygonMiss;
                    }
                }
            }
        }
    }
    // The grid meets every polygon that can be hit.
    for (const ObjectCompactPolygon& e : t.elements())
        EXPECT_EQ(hits[e.record()] > 0, e.record()->vertexCount >= 3);
}

} // namespace
} // namespace varnix
