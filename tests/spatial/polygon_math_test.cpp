#include "spatial/polygon_math.h"

#include "framework/plugin_exception.h"
#include "spatial/object_compact_polygon.h"
#include "tests/spatial/geometry_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnix {
namespace {

using test::makeGeometry;

TEST(PolygonTag, PlanarQuadGetsItsAxisAndBendingACornerMakesItNonPlanar) {
    auto flat = makeGeometry({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2, 3}});
    EXPECT_EQ(polygonTag(flat->polygons[0]), 1);
    auto bent = makeGeometry({{0, 0, 0}, {1, 0, 0}, {1, 0.2f, 1}, {0, 0, 1}}, {{0, 1, 2, 3}});
    EXPECT_EQ(polygonTag(bent->polygons[0]), nonPlanarTag);
    auto triangle = makeGeometry({{0, 0, 0}, {1, 0.3f, 0}, {0, 0.7f, 1}}, {{0, 1, 2}});
    EXPECT_NE(polygonTag(triangle->polygons[0]), nonPlanarTag);
}

TEST(PolygonTag, ProjectionAxisTiesPreferYOverXAndXOrYOverZ) {
    struct Case {
        float n[3];
        int axis;
    };
    const Case cases[] = {{{0.6f, 0.6f, 0.53f}, 1}, {{0.6f, 0.53f, 0.6f}, 0},
                          {{0.53f, 0.6f, 0.6f}, 1}, {{-0.6f, 0.6f, 0.0f}, 1},
                          {{0.1f, 0.2f, -0.9f}, 2}, {{-0.9f, 0.2f, 0.1f}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(projectionAxis(c.n), c.axis) << c.n[0] << " " << c.n[1] << " " << c.n[2];
}

TEST(PolygonTag, FaceNormalOfDegeneratePolygonsIsUp) {
    auto g = makeGeometry({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {0, 1, 2}});
    for (int i = 0; i < 2; ++i) {
        float n[3];
        faceNormal(g->polygons[i], n);
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], 1.0f);
        EXPECT_EQ(n[2], 0.0f);
    }
}

TEST(CompactPolygon, TagSitsInTheLowBitsAndAMisplacedRecordIsRefused) {
    auto g = makeGeometry({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
    const ObjectCompactPolygon c = ObjectCompactPolygon::encode(&g->polygons[0]);
    EXPECT_EQ(c.record(), &g->polygons[0]);
    EXPECT_EQ(c.tag(), 1);
    const auto* odd = reinterpret_cast<const PolygonRecord*>(
        reinterpret_cast<std::uintptr_t>(&g->polygons[0]) + 2);
    try {
        ObjectCompactPolygon::encode(odd);
        FAIL() << "no exception";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "ObjectCompactPolygon: Address not multiple of 4!");
    }
}

// A unit square in the z = 0 plane facing +z (corners counter-clockwise seen from +z).
struct SquareFixture : ::testing::Test {
    std::unique_ptr<ObjectGeometry> g =
        makeGeometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    const PolygonRecord& square = g->polygons[0];
    int tag = polygonTag(square);

    int shoot(double x, double y, double z, double dx, double dy, double dz, double far, bool cull,
              double& t) const {
        const double o[3] = {x, y, z}, d[3] = {dx, dy, dz};
        return polygonTest(square, tag, o, d, far, cull, t);
    }
};

TEST_F(SquareFixture, FaceNormalAndTestAgreeOnTheFrontSide) {
    float n[3];
    faceNormal(square, n);
    EXPECT_FLOAT_EQ(n[2], 1.0f);
    EXPECT_EQ(tag, 2);
    double t = 0;
    EXPECT_EQ(shoot(0.5, 0.5, 2, 0, 0, -1, 1e14, true, t), polygonFront);
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_EQ(shoot(0.5, 0.5, -2, 0, 0, 1, 1e14, true, t), polygonMiss);
    EXPECT_EQ(shoot(0.5, 0.5, -2, 0, 0, 1, 1e14, false, t), polygonBack);
}

TEST_F(SquareFixture, FarDistanceIsInclusiveAndNegativeTMisses) {
    double t = 0;
    EXPECT_EQ(shoot(0.5, 0.5, 2, 0, 0, -1, 2.0, true, t), polygonFront);
    EXPECT_EQ(shoot(0.5, 0.5, 2, 0, 0, -1, 1.999999, true, t), polygonMiss);
    EXPECT_EQ(shoot(0.5, 0.5, -2, 0, 0, -1, 1e14, false, t), polygonMiss);
    EXPECT_EQ(shoot(0.5, 0.5, 2, 1, 0, 0, 1e14, false, t), polygonMiss); // parallel
}

TEST_F(SquareFixture, PointsOnACornersLineCountAsBelowIt) {
    // y = 0 is the bottom edge's line: counted below, so the strict test keeps such points out
    // only on one side; y = 1 (top) the same way.
    struct Case {
        double x, y;
        int result;
    };
    const Case cases[] = {{0.5, 0.0, polygonFront}, {0.5, 1.0, polygonMiss},
                          {1.5, 0.0, polygonMiss},  {-0.5, 0.5, polygonMiss},
                          {0.5, 0.5, polygonFront}, {0.999, 0.999, polygonFront}};
    for (const Case& c : cases) {
        double t = 0;
        EXPECT_EQ(shoot(c.x, c.y, 1, 0, 0, -1, 1e14, true, t), c.result) << c.x << ", " << c.y;
    }
}

TEST(NonPlanarTest, RayAlongYUsesTheXAxisBasis) {
    // A bent quad around the y axis, hit from below (+y) and from above (-y).
    auto g = makeGeometry({{-1, 0, -1}, {1, 0.3f, -1}, {1, 0, 1}, {-1, 0.3f, 1}}, {{0, 1, 2, 3}});
    const PolygonRecord& p = g->polygons[0];
    ASSERT_EQ(polygonTag(p), nonPlanarTag);
    const double up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    const double below[3] = {0.2, -3, 0.1}, above[3] = {0.2, 3, 0.1}, outside[3] = {2, -3, 0};
    double t = 0;
    EXPECT_NE(polygonTest(p, nonPlanarTag, below, up, 1e14, false, t), polygonMiss);
    EXPECT_NEAR(t, 3.345, 1e-6); // on the plane through P0, P1 and Plast
    EXPECT_NE(polygonTest(p, nonPlanarTag, above, down, 1e14, false, t), polygonMiss);
    EXPECT_EQ(polygonTest(p, nonPlanarTag, outside, up, 1e14, false, t), polygonMiss);
}

TEST(NonPlanarTest, MatchesThePlanarTestOnAFlatPolygon) {
    // A pentagon tested both ways on a fan of rays gives the same answers.
    auto g = makeGeometry({{0, 0, 0}, {2, 0, 0}, {2.5f, 1, 0}, {1, 2, 0}, {-0.5f, 1, 0}},
                          {{0, 1, 2, 3, 4}});
    const PolygonRecord& p = g->polygons[0];
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const double o[3] = {-1 + 0.1 * i + 0.013, -1 + 0.1 * j + 0.007, 3};
            double d[3] = {0.1, -0.05, -1};
            normalizeOrUp(d);
            double t1 = 0, t2 = 0;
            const int planar = polygonTest(p, polygonTag(p), o, d, 1e14, true, t1);
            const int bent = polygonTest(p, nonPlanarTag, o, d, 1e14, true, t2);
            ASSERT_EQ(planar, bent) << i << ", " << j;
        }
    }
}

} // namespace
} // namespace varnix
