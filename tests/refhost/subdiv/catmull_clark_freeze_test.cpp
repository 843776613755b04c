#include "refhost/subdiv/catmull_clark_freeze.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "refhost/scene/four_cc.h"
#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/mesh_factory.h"
#include "tests/support/vec3_expect.h"

namespace refhost {
namespace {

using varnix::test::expectNear;

// A cube of edge 2 (corners at +-1) whose six quads are subdivision patches.
MeshLayer subdCube() {
    MeshLayer cube = unitCube(2.0, "Skin").layers[0];
    for (MeshPolygon& p : cube.polygons)
        p.type = polygon_type::kSubd;
    return cube;
}

Vec3 at(const MeshLayer& l, std::uint32_t i) {
    return {l.points[i].x, l.points[i].y, l.points[i].z};
}

// Every polygon's vertices name points of the layer.
void expectValidIndices(const MeshLayer& l) {
    for (const MeshPolygon& p : l.polygons)
        for (std::uint32_t v : p.vertices)
            ASSERT_LT(v, l.points.size());
}

struct CubeCounts {
    int level;
    std::size_t points, faces;
};

class SubdCubeLevels : public ::testing::TestWithParam<CubeCounts> {};

TEST_P(SubdCubeLevels, CountsSurfacesAndOutwardFaces) {
    const CubeCounts c = GetParam();
    MeshLayer frozen = catmullClarkFreeze(subdCube(), c.level);
    EXPECT_EQ(frozen.points.size(), c.points);
    ASSERT_EQ(frozen.polygons.size(), c.faces);
    EXPECT_FALSE(frozen.hasPatches());
    expectValidIndices(frozen);
    for (const MeshPolygon& p : frozen.polygons) {
        EXPECT_EQ(p.type, polygon_type::kFace);
        EXPECT_EQ(p.surface, "Skin");
        ASSERT_EQ(p.vertices.size(), 4u);
        // The host's face normal (P[last] - P[1]) x (P[0] - P[1]) still faces out of the cube.
        Vec3 p0 = at(frozen, p.vertices[0]), p1 = at(frozen, p.vertices[1]);
        Vec3 n = cross(at(frozen, p.vertices.back()) - p1, p0 - p1);
        EXPECT_GT(dot(n, p0 + p1), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SubdCubeLevels,
                         ::testing::Values(CubeCounts{1, 26, 24}, CubeCounts{2, 98, 96},
                                           CubeCounts{3, 386, 384}));

// Limit positions worked by hand for the cube with corners at +-1. Corner (valence 3):
// (9 v + 4 sum(edge neighbours) + sum(diagonals)) / 24 = 12/24 per axis. Face centre at level 1
// (valence 4, neighbours the edge points (3/4, ., 3/4), diagonals the vertex points 5/9):
// (16 + 4 * 3 + 4 * 5/9) / 36 = 68/81 along the face's axis.
TEST(CatmullClarkFreeze, PointsLieOnTheLimitSurface) {
    const MeshLayer cage = subdCube();
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        MeshLayer frozen = catmullClarkFreeze(cage, level);
        // The last eight points descend from the cage's corners, in cage order.
        std::size_t first = frozen.points.size() - cage.points.size();
        for (std::uint32_t i = 0; i < 8; ++i)
            expectNear(at(frozen, static_cast<std::uint32_t>(first + i)), at(cage, i) * 0.5, 1e-5);
        for (std::uint32_t i = 0; i < frozen.points.size(); ++i) {
            double r = std::sqrt(dot(at(frozen, i), at(frozen, i)));
            EXPECT_GE(r, 68.0 / 81.0 - 1e-5);
            EXPECT_LE(r, std::sqrt(0.75) + 1e-5);
        }
    }
    // Level 1 starts with the six face centres.
    MeshLayer frozen = catmullClarkFreeze(cage, 1);
    for (std::uint32_t f = 0; f < 6; ++f) {
        Vec3 centre{};
        for (std::uint32_t v : cage.polygons[f].vertices)
            centre = centre + at(cage, v) * 0.25;
        expectNear(at(frozen, f), centre * (68.0 / 81.0), 1e-5);
    }
}

TEST(CatmullClarkFreeze, FaceOnlyMeshIsReturnedUnchanged) {
    auto cage = std::make_shared<const MeshLayer>(unitCube(1.0).layers[0]);
    EXPECT_EQ(freezeSubdivisionPatches(cage, 2), cage);
    EXPECT_EQ(freezeSubdivisionPatches(nullptr, 2), nullptr);
    MeshLayer copy = catmullClarkFreeze(*cage, 2);
    ASSERT_EQ(copy.points.size(), cage->points.size());
    ASSERT_EQ(copy.polygons.size(), cage->polygons.size());
    for (std::size_t i = 0; i < copy.polygons.size(); ++i)
        EXPECT_EQ(copy.polygons[i].vertices, cage->polygons[i].vertices);
}

TEST(CatmullClarkFreeze, LevelZeroOrLessKeepsTheCageAsFaces) {
    const MeshLayer cage = subdCube();
    for (int level : {0, -3}) {
        auto frozen = freezeSubdivisionPatches(std::make_shared<const MeshLayer>(cage), level);
        ASSERT_EQ(frozen->points.size(), 8u);
        ASSERT_EQ(frozen->polygons.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(frozen->polygons[i].type, polygon_type::kFace);
            EXPECT_EQ(frozen->polygons[i].vertices, cage.polygons[i].vertices);
        }
    }
}

// One face of the cube stays a plain face, beside a loose point; the five patches form an open
// box (8 points, 12 edges, 5 faces): 5 + 12 + 8 refined points, then the 4 face points and the
// loose point at their cage positions.
TEST(CatmullClarkFreeze, PlainFacesKeepTheirCagePoints) {
    MeshLayer cage = subdCube();
    cage.polygons[2].type = polygon_type::kFace;
    cage.polygons[2].surface = "Lid";
    cage.points.push_back({5.0f, 5.0f, 5.0f});
    VertexMap& w = cage.vertexMap(vmap_type::kWeight, "w", 1);
    w.pointValues[cage.polygons[2].vertices[0]] = {0.75f};
    w.polygonValues[{cage.polygons[2].vertices[1], 2}] = {0.25f};

    MeshLayer frozen = catmullClarkFreeze(cage, 1);
    ASSERT_EQ(frozen.points.size(), 25u + 5u);
    ASSERT_EQ(frozen.polygons.size(), 21u);
    expectValidIndices(frozen);
    // Cage order: two patches (8 quads), the face, then three patches.
    const MeshPolygon& lid = frozen.polygons[8];
    EXPECT_EQ(lid.surface, "Lid");
    ASSERT_EQ(lid.vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        expectNear(at(frozen, lid.vertices[i]), at(cage, cage.polygons[2].vertices[i]), 0.0);
    expectNear(at(frozen, 29), {5.0, 5.0, 5.0}, 0.0);

    const VertexMap* fw = frozen.findVertexMap(vmap_type::kWeight, "w");
    ASSERT_NE(fw, nullptr);
    ASSERT_NE(fw->value(lid.vertices[0]), nullptr);
    EXPECT_EQ(*fw->value(lid.vertices[0]), std::vector<float>{0.75f});
    ASSERT_NE(fw->value(lid.vertices[1], 8), nullptr);
    EXPECT_EQ(*fw->value(lid.vertices[1], 8), std::vector<float>{0.25f});
}

// Positions and weights go through the same masks, so a weight that is linear in the cage
// positions stays the same linear function of the frozen positions.
TEST(CatmullClarkFreeze, WeightMapsFollowTheSurface) {
    MeshLayer cage = subdCube();
    VertexMap& w = cage.vertexMap(vmap_type::kWeight, "height", 1);
    for (std::uint32_t i = 0; i < 8; ++i)
        w.pointValues[i] = {cage.points[i].y + 1.0f};
    MeshLayer frozen = catmullClarkFreeze(cage, 2);
    const VertexMap* fw = frozen.findVertexMap(vmap_type::kWeight, "height");
    ASSERT_NE(fw, nullptr);
    ASSERT_EQ(fw->pointValues.size(), frozen.points.size());
    for (const auto& [point, value] : fw->pointValues)
        EXPECT_NEAR(value[0], frozen.points[point].y + 1.0f, 1e-5);

    // A weight on corner 0 alone reaches its own corner but not the opposite one (corner 7).
    MeshLayer one = subdCube();
    one.vertexMap(vmap_type::kWeight, "spot", 1).pointValues[0] = {1.0f};
    frozen = catmullClarkFreeze(one, 1);
    fw = frozen.findVertexMap(vmap_type::kWeight, "spot");
    ASSERT_NE(fw, nullptr);
    const std::uint32_t corners = static_cast<std::uint32_t>(frozen.points.size() - 8);
    ASSERT_NE(fw->value(corners + 0), nullptr);
    EXPECT_GT((*fw->value(corners + 0))[0], 0.0f);
    EXPECT_LT((*fw->value(corners + 0))[0], 1.0f);
    EXPECT_EQ(fw->value(corners + 7), nullptr);
}

struct DegenerateCase {
    const char* name;
    std::vector<MeshPoint> points;
    std::vector<std::vector<std::uint32_t>> patches;
    std::size_t faces; // refined quads expected at level 1
};

class DegenerateInput : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateInput, FreezesWithoutFailing) {
    const DegenerateCase& c = GetParam();
    MeshLayer cage;
    cage.points = c.points;
    for (const auto& v : c.patches) {
        MeshPolygon p;
        p.type = polygon_type::kPatch;
        p.vertices = v;
        cage.polygons.push_back(p);
    }
    MeshLayer frozen = catmullClarkFreeze(cage, 1);
    EXPECT_EQ(frozen.polygons.size(), c.faces);
    expectValidIndices(frozen);
    for (const MeshPoint& p : frozen.points)
        EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
}

const std::vector<MeshPoint> kQuadPoints{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
// Three quads sharing the edge 0-1: a non-manifold fan.
const std::vector<MeshPoint> kFanPoints{{0, 0, 0},  {1, 0, 0},  {1, 1, 0}, {0, 1, 0},
                                        {1, -1, 0}, {0, -1, 0}, {1, 0, 1}, {0, 0, 1}};

// A polygon of `n` points round a circle, as its points and its point list.
std::vector<MeshPoint> ringPoints(std::uint32_t n) {
    std::vector<MeshPoint> points;
    for (std::uint32_t i = 0; i < n; ++i) {
        double a = 6.283185307179586 * i / n;
        points.push_back({static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(std::sin(a))});
    }
    return points;
}
std::vector<std::uint32_t> ringPolygon(std::uint32_t n) {
    std::vector<std::uint32_t> v(n);
    for (std::uint32_t i = 0; i < n; ++i)
        v[i] = i;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateInput,
    ::testing::Values(
        DegenerateCase{"Empty", {}, {}, 0}, DegenerateCase{"TwoPoints", kQuadPoints, {{0, 1}}, 0},
        DegenerateCase{"OutOfRange", kQuadPoints, {{0, 1, 9}}, 0},
        DegenerateCase{"RepeatedPoint", kQuadPoints, {{0, 1, 0, 2}}, 0},
        DegenerateCase{"CollapsedNeighbours", kQuadPoints, {{0, 1, 1, 2, 0}}, 3},
        DegenerateCase{"OpenQuad", kQuadPoints, {{0, 1, 2, 3}}, 4},
        // Neighbours wound against each other, and two quads meeting at one point only.
        DegenerateCase{"FlippedNeighbour", kQuadPoints, {{0, 1, 2}, {0, 2, 3}}, 6},
        DegenerateCase{"LargestFilePolygon", ringPoints(1023), {ringPolygon(1023)}, 1023},
        DegenerateCase{"LargerThanAFileAllows", ringPoints(1024), {ringPolygon(1024)}, 0},
        DegenerateCase{"BowTie", kFanPoints, {{0, 1, 2, 3}, {0, 5, 4, 6}}, 8},
        DegenerateCase{
            "NonManifoldFan", kFanPoints, {{0, 1, 2, 3}, {1, 0, 5, 4}, {0, 1, 6, 7}}, 12}),
    [](const auto& test) { return test.param.name; });

TEST(CatmullClarkFreeze, HighLevelsStayWithinTheFaceBudget) {
    const MeshLayer cage = subdCube();
    EXPECT_EQ(effectiveSubdivisionLevel(cage, 3), 3);
    EXPECT_EQ(effectiveSubdivisionLevel(cage, -1), 0);
    // 24 corners * 4^(level - 1) quads must stay within the budget.
    int level = effectiveSubdivisionLevel(cage, 100);
    EXPECT_LE(24u << (2 * (level - 1)), kMaxFrozenFaces);
    EXPECT_GT(24u << (2 * level), kMaxFrozenFaces);
}

} // namespace
} // namespace refhost
