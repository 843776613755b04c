#include "refhost/scene/scene_transform.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/scene_builder.h"

namespace refhost {
namespace {

constexpr double kQuarter = std::numbers::pi / 2;

void expectVec(const std::optional<Vec3>& v, Vec3 e, const std::string& what) {
    ASSERT_TRUE(v.has_value()) << what;
    EXPECT_NEAR(v->x, e.x, 1e-12) << what;
    EXPECT_NEAR(v->y, e.y, 1e-12) << what;
    EXPECT_NEAR(v->z, e.z, 1e-12) << what;
}

struct AxisCase {
    std::string name;
    Vec3 position, rotation, scale;
    Vec3 right, up, forward;
};

class AxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisTest, WorldAxesAndPosition) {
    const AxisCase& c = GetParam();
    SceneBuilder b;
    ItemId id = b.null("N").position(c.position).rotation(c.rotation).scale(c.scale);
    Scene s = b.build();
    expectVec(itemParam(s, id, ItemParam::Right, 0), c.right, "right");
    expectVec(itemParam(s, id, ItemParam::Up, 0), c.up, "up");
    expectVec(itemParam(s, id, ItemParam::Forward, 0), c.forward, "forward");
    expectVec(itemParam(s, id, ItemParam::WorldPosition, 0), c.position, "world position");
    expectVec(itemParam(s, id, ItemParam::Position, 0), c.position, "position");
    expectVec(itemParam(s, id, ItemParam::Rotation, 0), c.rotation, "rotation");
    expectVec(itemParam(s, id, ItemParam::Scale, 0), c.scale, "scale");
}

INSTANTIATE_TEST_SUITE_P(
    Scene, AxisTest,
    ::testing::Values(
        AxisCase{"Identity", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        AxisCase{
            "Heading", {0, 0, 0}, {kQuarter, 0, 0}, {1, 1, 1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        AxisCase{"Pitch", {0, 0, 0}, {0, kQuarter, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        AxisCase{"Bank", {0, 0, 0}, {0, 0, kQuarter}, {1, 1, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Ry(h) Rx(p): pitch acts first, so up = Ry(90)(0, 0, 1) = (1, 0, 0).
        AxisCase{"HeadingThenPitch",
                 {0, 0, 0},
                 {kQuarter, kQuarter, 0},
                 {1, 1, 1},
                 {0, 0, -1},
                 {1, 0, 0},
                 {0, -1, 0}},
        AxisCase{
            "ScaleIncluded", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}),
    [](const auto& test) { return test.param.name; });

TEST(SceneTransform, ChildFollowsRotatedParent) {
    SceneBuilder b;
    ItemId parent = b.null("P").position({1, 0, 0}).rotation({kQuarter, 0, 0}).scale({2, 2, 2});
    ItemId child = b.null("C").parent(parent).position({0, 0, 1});
    Scene s = b.build();
    // Parent maps the child's local (0, 0, 1) through scale 2 and heading 90 deg: (2, 0, 0).
    expectVec(itemParam(s, child, ItemParam::WorldPosition, 0), {3, 0, 0}, "world position");
    expectVec(itemParam(s, child, ItemParam::Position, 0), {0, 0, 1}, "local position");
    expectVec(itemParam(s, child, ItemParam::Right, 0), {0, 0, -2}, "right");
}

TEST(SceneTransform, PivotIsTheRotationCentre) {
    SceneBuilder b;
    ItemId id =
        b.object("O", unitCube()).pivot({0, 1, 0}).position({0, 1, 0}).rotation({0, kQuarter, 0});
    Scene s = b.build();
    expectVec(itemParam(s, id, ItemParam::WorldPosition, 0), {0, 1, 0}, "pivot in world");
    expectVec(itemParam(s, id, ItemParam::Pivot, 0), {0, 1, 0}, "pivot");
    // Rest point (0, 2, 0) is 1 above the pivot; pitch 90 deg turns +Y into +Z.
    Vec3 p = pointWorldPosition(s, id, MeshPoint{0, 2, 0}, 0);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_NEAR(p.z, 1, 1e-12);
}

TEST(SceneTransform, AnimatedPositionAtAnyTime) {
    SceneBuilder b;
    ItemId id = b.null("N")
                    .key(Channel::PositionX, Key::linear(0, 0))
                    .key(Channel::PositionX, Key::linear(1, 10));
    Scene s = b.build();
    expectVec(itemParam(s, id, ItemParam::WorldPosition, 0.25), {2.5, 0, 0}, "t=0.25");
    expectVec(itemParam(s, id, ItemParam::WorldPosition, 3), {10, 0, 0}, "after last key");
}

TEST(SceneTransform, WorldPointsOfAMovedCube) {
    SceneBuilder b;
    ItemId id = b.object("Cube", unitCube(2.0)).position({10, 0, 0});
    Scene s = b.build();
    auto mesh = frozenMesh(*s.item(id));
    ASSERT_NE(mesh, nullptr);
    auto world = worldPoints(s, id, *mesh, 0);
    ASSERT_EQ(world.size(), 8u);
    EXPECT_EQ(world[0], (Vec3{9, -1, -1}));
    EXPECT_EQ(world[7], (Vec3{11, 1, 1}));
}

TEST(SceneTransform, UnknownItemsAnswerNothing) {
    Scene s;
    EXPECT_FALSE(worldMatrix(s, 0x10000000u, 0).has_value());
    EXPECT_FALSE(localMatrix(s, kNullItem, 0).has_value());
    EXPECT_FALSE(itemParam(s, 0x30000004u, ItemParam::Right, 0).has_value());
}

// Every item's world matrix from its parent's, each once: a 100,000-deep chain of items one unit
// along X each is answered in linear time, and agrees with worldMatrix.
TEST(WorldMatrices, ADeepChainAccumulatesEveryParent) {
    constexpr std::size_t kDepth = 100000;
    Scene scene;
    std::vector<ParentLink> links;
    for (std::size_t i = 0; i < kDepth; ++i) {
        Item& it = scene.addNull("N");
        it.motion.channel(Channel::PositionX) = Envelope(1.0);
        if (i > 0) links.push_back({it.id, it.id - 1});
    }
    ASSERT_TRUE(scene.setParents(links).empty());
    const ItemId first = scene.first(ItemType::Object);
    const ItemId deepest = scene.items(ItemType::Object).back()->id;

    WorldMatrices worlds(scene, 0.0);
    expectVec(worlds.of(first + 49999)->column(3), {50000, 0, 0}, "middle");
    expectVec(worlds.of(deepest)->column(3), {double(kDepth), 0, 0}, "deepest");
    expectVec(worlds.of(deepest)->column(3), worldMatrix(scene, deepest, 0.0)->column(3),
              "as worldMatrix");
    EXPECT_FALSE(worlds.of(kNullItem));
    EXPECT_FALSE(worlds.of(0x10FFFFFFu));
}

// A pass's frozen motion answers exactly what evaluating the motion answers, for a moving child
// of a rotated parent and a light and camera beside it; at any other time the motion is evaluated.
TEST(FrozenMotion, AnswersAsTheMotionBitForBit) {
    SceneBuilder b;
    ItemId parent = b.null("P")
                        .rotation({0.3, 0.2, 0.1})
                        .key(Channel::PositionX, Key::linear(0, 0))
                        .key(Channel::PositionX, Key::linear(1, 7));
    ItemId child = b.null("C").parent(parent).position({0.1, 0.7, 1.3}).scale({2, 1, 3});
    ItemId light = b.light("L").position({1, 2, 3}).rotation({0.5, 0.9, 0.0});
    ItemId camera = b.camera("Cam").parent(child).position({0, 3, -12});
    Scene s = b.build();
    const double time = 0.37;
    const FrozenMotion frozen(s, time);
    for (ItemId id : {parent, child, light, camera})
        for (ItemParam which : {ItemParam::WorldPosition, ItemParam::Right, ItemParam::Up,
                                ItemParam::Forward, ItemParam::Position})
            for (double t : {time, 0.5}) {
                const std::optional<Vec3> a = itemParam(s, &frozen, id, which, t);
                const std::optional<Vec3> e = itemParam(s, id, which, t);
                ASSERT_TRUE(a && e);
                EXPECT_TRUE(a->x == e->x && a->y == e->y && a->z == e->z)
                    << "item " << id << ", param " << static_cast<int>(which) << ", time " << t;
            }
    EXPECT_EQ(frozen.world(kNullItem), nullptr);
}

} // namespace
} // namespace refhost
