// The "Apply Transform" pass of buildNodes: how a representative object's own scene transform
// combines with the instance transform.
#include "tests/distribution/nodes_at_host_time.h"
#include "tests/support/host_scene.h"
#include "vecmath/matrix34.h"

#include <gtest/gtest.h>

#include <numbers>

namespace varnix {
namespace {

using test::handleOf;
using test::HostScene;
using test::nodesAtHostTime;

constexpr double pi = std::numbers::pi;

void expectMatrixNear(const float* actual, const Matrix34& expected) {
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(actual[i], expected.m[i], 1e-5) << "element " << i;
}

struct ApplyCase {
    const char* name;
    int mode;
    refhost::Vec3 repPosition, repRotation, repPivot;
    Matrix34 expected; // the node of an instancer that the null emitter puts at T(1, 0, 0)
};

TEST(ApplyTransform, CombinesTheObjectsOwnTransformAsChosen) {
    const Matrix34 m = translation({1, 0, 0});
    const Matrix34 r = translation({0, 0, 5}) * rotationY(pi / 2) * translation({0, -1, 0});
    const ApplyCase cases[] = {
        {"after keeps the node", 0, {0, 0, 5}, {pi / 2, 0, 0}, {0, 1, 0}, m},
        {"before works in the object's frame",
         1,
         {0, 0, 5},
         {pi / 2, 0, 0},
         {0, 1, 0},
         r * m * inverse(r)},
        {"replace cancels the object's transform",
         2,
         {0, 0, 5},
         {pi / 2, 0, 0},
         {0, 1, 0},
         m * inverse(r)},
        {"replace of an offset (0, 0, 5)",
         2,
         {0, 0, 5},
         {0, 0, 0},
         {0, 0, 0},
         m * translation({0, 0, -5})},
        {"before at the origin changes nothing", 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, m},
        {"replace at the origin changes nothing", 2, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, m},
        {"unknown modes keep the node", 9, {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, m},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostScene s;
        auto rep = s.builder.object("Rep", refhost::unitCube())
                       .position(c.repPosition)
                       .rotation(c.repRotation)
                       .pivot(c.repPivot);
        auto null = s.builder.null("Instancer").position({1, 0, 0});
        s.start();
        InstancerSettings& instancer = s.instancer(null);
        instancer.representatives[0].object = handleOf(rep);
        instancer.representatives[0].applyTransform = c.mode;
        const InstanceLists lists = nodesAtHostTime(instancer);
        ASSERT_EQ(lists.size(), 1u);
        expectMatrixNear(lists.nodes[0].toWorld, c.expected);
        expectMatrixNear(lists.nodes[0].toLocal, inverse(c.expected));
    }
}

TEST(ApplyTransform, AnObjectTheSceneDoesNotHaveHasNoTransformOfItsOwn) {
    HostScene s;
    auto null = s.builder.null("Instancer").position({1, 0, 0});
    s.start();
    InstancerSettings& instancer = s.instancer(null);
    instancer.representatives[0].applyTransform = 2;
    for (std::uint32_t object : {0u, 0x10000063u}) {
        instancer.representatives[0].object = reinterpret_cast<LWItemID>(std::uintptr_t{object});
        const InstanceLists lists = nodesAtHostTime(instancer);
        ASSERT_EQ(lists.size(), 1u);
        expectMatrixNear(lists.nodes[0].toWorld, translation({1, 0, 0}));
    }
}

} // namespace
} // namespace varnix
