// The null, point and polygon emitters on scenes with known geometry, served by the reference
// host: where instances stand, how they are oriented, which elements emit, and bad input.
#include "distribution/build_nodes.h"
#include "distribution/random.h"
#include "framework/host_services.h"
#include "tests/distribution/nodes_at_host_time.h"
#include "tests/support/host_scene.h"
#include "vecmath/matrix34.h"
#include "tests/support/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace varnix {
namespace {

using varnix::test::expectNear;

using refhost::gridMesh;
using refhost::MeshPoint;
using test::handleOf;
using test::HostScene;
using test::nodesAtHostTime;
using test::polygonMesh;

constexpr double pi = std::numbers::pi;
constexpr float floatTolerance = 1e-6f;

void expectMatrixNear(const float* actual, const Matrix34& expected, double tolerance = 1e-6) {
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(actual[i], expected.m[i], tolerance) << "element " << i;
}

Matrix34 world(const InstanceNode& node) {
    return loadMatrix(node.toWorld);
}

TEST(NullEmitter, PlacesOneNodeExactlyLikeTheItem) {
    HostScene s;
    auto null =
        s.builder.null("Null").position({1, 2, 3}).rotation({pi / 2, 0, 0}).scale({2, 2, 2});
    s.start();
    InstancerSettings& instancer = s.instancer(null);
    instancer.seed = 3;
    for (int emitterType : {0, 1, 2, 7}) { // whatever the emitter type says
        instancer.emitterType = emitterType;
        const InstanceLists lists = nodesAtHostTime(instancer);
        ASSERT_EQ(lists.size(), 1u);
        const Matrix34 expected = translation({1, 2, 3}) * rotationY(pi / 2) * scaling({2, 2, 2});
        expectMatrixNear(lists.nodes[0].toWorld, expected);
        expectMatrixNear(lists.nodes[0].toLocal, inverse(expected));
        EXPECT_EQ(lists.nodes[0].random, elementHash(seedBase(3)));
        EXPECT_EQ(lists.representativeIndex[0], 0);
        EXPECT_EQ(lists.sourceId[0], reinterpret_cast<SourceId>(handleOf(null)));
    }
}

TEST(NullEmitter, ObjectWithoutPointsIsANullAndAZeroDensityGivesNothing) {
    HostScene s;
    auto empty = s.builder.object("Empty", gridMesh(0, 0)).position({0, 4, 0});
    s.start();
    InstancerSettings& instancer = s.instancer(empty);
    instancer.emitterType = 2; // "Surface" would give none on an object with points
    InstanceLists lists = nodesAtHostTime(instancer);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_FLOAT_EQ(lists.nodes[0].toWorld[7], 4.0f);
    instancer.representatives[0].density = 0.0;
    EXPECT_TRUE(nodesAtHostTime(instancer).empty());
}

TEST(PointEmitter, OneNodePerPointWithTheItemsAxes) {
    HostScene s;
    // Points at x = −1, 0, 1 on an item at (0, 5, 0) turned by heading π/2.
    auto grid =
        s.builder.object("Row", gridMesh(3, 1)).position({0, 5, 0}).rotation({pi / 2, 0, 0});
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    const InstanceLists lists = nodesAtHostTime(instancer);
    const std::vector<LWPntID> points = test::frozenPointHandles(grid);
    ASSERT_EQ(lists.size(), 3u);
    ASSERT_EQ(points.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const double x = k - 1.0; // Ry(π/2) takes (x, 0, 0) to (0, 0, −x)
        expectMatrixNear(lists.nodes[k].toWorld, translation({0, 5, -x}) * rotationY(pi / 2));
        EXPECT_EQ(lists.nodes[k].random, elementHash(static_cast<std::uint32_t>(k)));
        EXPECT_EQ(lists.sourceId[k], reinterpret_cast<SourceId>(points[k]));
    }
}

TEST(PointEmitter, SubdividedMeshEmitsOnlyItsFirstExtraPointCount) {
    HostScene s;
    refhost::ObjectMesh cube = refhost::unitCube();
    for (auto& polygon : cube.layers[0].polygons)
        polygon.type = refhost::polygon_type::kSubd;
    auto cage = s.builder.object("Cage", cube);
    cage.item().object.subdivisionRenderLevel = 1;
    s.start();
    const int unfrozen = hostServices.objectInfo->numPoints(handleOf(cage));
    const std::vector<LWPntID> frozen = test::frozenPointHandles(cage);
    ASSERT_EQ(unfrozen, 8);
    ASSERT_GT(static_cast<int>(frozen.size()), unfrozen);
    const InstanceLists lists = nodesAtHostTime(s.instancer(cage));
    ASSERT_EQ(lists.size(), frozen.size() - 8);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        EXPECT_EQ(lists.sourceId[k], reinterpret_cast<SourceId>(frozen[k]));
        EXPECT_EQ(lists.nodes[k].random, elementHash(static_cast<std::uint32_t>(k)));
    }
}

// The reference host only freezes meshes into more points, so a hand-made object service stands
// in for a host whose frozen mesh has fewer points than the cage: it hands out the bigger grid's
// mesh as the instancer's unfrozen one.
const LWObjectInfo* realObjectInfo = nullptr;
LWItemID biggerItem = LWITEM_NULL;
LWMeshInfoID cageOfTheBiggerItem(LWItemID item, int frozen) {
    return realObjectInfo->meshInfo(frozen ? item : biggerItem, frozen);
}

TEST(PointEmitter, FrozenMeshWithFewerPointsEmitsNoPoints) {
    HostScene s;
    auto small = s.builder.object("Small", gridMesh(2, 2));
    auto big = s.builder.object("Big", gridMesh(3, 3));
    s.start();
    DistributionHost host = DistributionHost::fromServices();
    realObjectInfo = host.objectInfo;
    biggerItem = handleOf(big);
    LWObjectInfo objectInfo = *host.objectInfo;
    objectInfo.meshInfo = cageOfTheBiggerItem;
    host.objectInfo = &objectInfo;
    InstanceLists lists;
    buildNodes(s.instancer(small), host, lists);
    EXPECT_TRUE(lists.empty());
}

TEST(PointEmitter, SeedMovesTheDrawsButNotTheRandomValues) {
    HostScene s;
    auto grid = s.builder.object("Grid", gridMesh(8, 8));
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    instancer.representatives[0].rotationMax = {1, 1, 1};
    instancer.representatives.push_back(instancer.representatives[0]);
    instancer.seed = 1;
    const InstanceLists first = nodesAtHostTime(instancer);
    instancer.seed = 2;
    const InstanceLists second = nodesAtHostTime(instancer);
    ASSERT_EQ(first.size(), 64u); // two representatives at 100 %: every point is filled
    ASSERT_EQ(second.size(), 64u);
    int sameChoice = 0;
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(first.nodes[k].random, second.nodes[k].random);
        EXPECT_EQ(first.sourceId[k], second.sourceId[k]);
        EXPECT_NE(first.nodes[k].toWorld[0], second.nodes[k].toWorld[0]);
        sameChoice += first.representativeIndex[k] == second.representativeIndex[k];
    }
    EXPECT_LT(sameChoice, 64);
}

TEST(PolygonEmitter, StandsOnTheNormalAtTheCentre) {
    HostScene s;
    // A triangle whose normal (W1 − W0) × (W2 − W0) is (−1, 1, 0)/√2, on an item moved by
    // (0, 0, 10); a two-corner polygon before it emits nothing but takes element number 0.
    auto tilted =
        s.builder
            .object("Tilted", polygonMesh({{0, 0, 0}, {0, 0, 1}, {1, 1, 0}}, {{0, 1}, {0, 1, 2}}))
            .position({0, 0, 10});
    s.start();
    const InstanceLists lists = nodesAtHostTime([&]() -> InstancerSettings& {
        InstancerSettings& instancer = s.instancer(tilted);
        instancer.emitterType = 1;
        return instancer;
    }());
    ASSERT_EQ(lists.size(), 1u);
    const double a = std::sqrt(0.5);
    // The smallest rotation from +Y to the normal turns about Z, so Z stays (0, 0, 1).
    const Matrix34 m = world(lists.nodes[0]);
    expectNear(m.column(0), {a, a, 0}, 1e-6);
    expectNear(m.column(1), {-a, a, 0}, 1e-6);
    expectNear(m.column(2), {0, 0, 1}, 1e-6);
    expectNear(m.column(3), {1.0 / 3, 1.0 / 3, 10 + 1.0 / 3}, 1e-6);
    EXPECT_EQ(lists.nodes[0].random, elementHash(1));
}

TEST(PolygonEmitter, DegeneratePolygonStandsOnWorldUp) {
    HostScene s;
    auto line =
        s.builder.object("Line", polygonMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}))
            .rotation({0, 0, 0.5}); // banked: the item's own Y is not world up
    s.start();
    InstancerSettings& instancer = s.instancer(line);
    instancer.emitterType = 1;
    const InstanceLists lists = nodesAtHostTime(instancer);
    ASSERT_EQ(lists.size(), 1u);
    expectNear(normalize(world(lists.nodes[0]).column(1)), {0, 1, 0}, 1e-6);
}

// A 2 x 4 rectangle (rest positions) whose short edges are 1 (towards −Z) and 3 (towards +Z);
// the item squashes Z by 0.1, so in world space the long edges are the short ones.
struct ShortestCase {
    const char* name;
    std::vector<MeshPoint> points;
    std::vector<std::vector<std::uint32_t>> polygons;
    int rotationType;
    Vec3 worldZ;
};

TEST(PolygonEmitter, PointAtShortestAndParkingLotAimAtEdgesMeasuredAtRest) {
    const std::vector<MeshPoint> rectangle = {{1, 0, 2}, {1, 0, -2}, {-1, 0, -2}, {-1, 0, 2}};
    const std::vector<MeshPoint> triangle = {{0, 0, 0}, {0, 0, 1}, {2, 0, 0}};
    const ShortestCase cases[] = {
        {"shortest", rectangle, {{0, 1, 2, 3}}, RotationType::PointAtShortest, {0, 0, -1}},
        // Of the two shortest edges, the one pointing further along world +Z.
        {"parking lot", rectangle, {{0, 1, 2, 3}}, RotationType::ParkingLot, {0, 0, 1}},
        // A triangle: edge 0 (length 1) from the centre (2/3, 0, 1/3) to (0, 0, 0.5).
        {"triangle, shortest",
         triangle,
         {{0, 1, 2}},
         RotationType::PointAtShortest,
         normalize(Vec3{-2.0 / 3, 0, 0.05 - 0.1 / 3})},
        {"triangle, parking lot",
         triangle,
         {{0, 1, 2}},
         RotationType::ParkingLot,
         normalize(Vec3{-2.0 / 3, 0, 0.05 - 0.1 / 3})},
        {"random aims at no edge", rectangle, {{0, 1, 2, 3}}, RotationType::Random, {0, 0, 1}},
    };
    for (const ShortestCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostScene s;
        auto item = s.builder.object("Lot", polygonMesh(c.points, c.polygons)).scale({1, 1, 0.1});
        s.start();
        InstancerSettings& instancer = s.instancer(item);
        instancer.emitterType = 1;
        instancer.representatives[0].rotationType = c.rotationType;
        const InstanceLists lists = nodesAtHostTime(instancer);
        ASSERT_EQ(lists.size(), 1u);
        const Matrix34 m = world(lists.nodes[0]);
        expectNear(normalize(m.column(2)), c.worldZ, 1e-6);
        expectNear(normalize(m.column(1)), {0, 1, 0}, 1e-6);
    }
}

TEST(Emitters, EmptyRepresentativeListAndSurfaceTypeGiveNoNodes) {
    HostScene s;
    auto grid = s.builder.object("Grid", gridMesh(3, 3));
    auto null = s.builder.null("Null");
    s.start();
    InstancerSettings& points = s.instancer(grid);
    InstancerSettings& onNull = s.instancer(null);
    EXPECT_EQ(nodesAtHostTime(points).size(), 9u);
    points.emitterType = 2;
    EXPECT_TRUE(nodesAtHostTime(points).empty());
    points.emitterType = 1;
    EXPECT_EQ(nodesAtHostTime(points).size(), 4u);
    points.representatives.clear();
    onNull.representatives.clear();
    EXPECT_TRUE(nodesAtHostTime(points).empty());
    EXPECT_TRUE(nodesAtHostTime(onNull).empty());
}

TEST(Emitters, NonFiniteSettingsCountAsDefaultsAndNeverReachTheNodes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    HostScene s;
    auto grid = s.builder.object("Grid", gridMesh(4, 4)).position({1, 2, 3});
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    RepresentativeSettings& rep = instancer.representatives[0];
    rep.rotationMin = {nan, -inf, 0};
    rep.rotationMax = {inf, nan, 0};
    rep.rotationStep = {nan, inf, nan};
    rep.scaleMin = {nan, 1, 1};
    rep.scaleMax = {inf, 1, 1};
    rep.orientation = Orientation::Spinning;
    InstanceLists lists = nodesAtHostTime(instancer);
    ASSERT_EQ(lists.size(), 16u);
    for (const InstanceNode& node : lists.nodes) {
        expectNear(world(node).column(0), {1, 0, 0}, 1e-6);
        expectNear(world(node).column(1), {0, 1, 0}, 1e-6);
    }
    // A NaN, infinite or negative density counts as 0.
    for (double density : {nan, inf, -1.0}) {
        rep.density = density;
        EXPECT_TRUE(nodesAtHostTime(instancer).empty()) << density;
    }
    // Huge but finite settings: nodes whose matrices leave the float range are left out.
    rep.density = 1.0;
    rep.scaleMin = rep.scaleMax = {1e300, 1, 1};
    EXPECT_TRUE(nodesAtHostTime(instancer).empty());
}

TEST(Emitters, PointAtAMissingTargetDoesNotAim) {
    HostScene s;
    auto grid = s.builder.object("Grid", gridMesh(2, 1));
    auto target = s.builder.null("Target").position({0, 0, -10});
    s.start();
    InstancerSettings& instancer = s.instancer(grid);
    RepresentativeSettings& rep = instancer.representatives[0];
    rep.rotationType = RotationType::PointAt;
    rep.target = handleOf(target);
    const InstanceLists aimed = nodesAtHostTime(instancer);
    ASSERT_EQ(aimed.size(), 2u);
    expectNear(normalize(world(aimed.nodes[0]).column(2)), normalize(Vec3{0.5, 0, -10}), 1e-6);
    // No item, or an item the scene no longer has: the instances keep the item's axes.
    for (std::uint32_t missing : {0u, 0x10000063u}) {
        rep.target = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(missing));
        const InstanceLists lists = nodesAtHostTime(instancer);
        ASSERT_EQ(lists.size(), 2u);
        expectNear(world(lists.nodes[0]).column(2), {0, 0, 1}, 1e-6);
    }
}

} // namespace
} // namespace varnix
