// "LW Item Info 3": walks, parameters with parents, pivots, rotation and scale over time,
// plug-in entries, and bad handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "refhost/scene/scene_builder.h"
#include "services_test_support.h"

namespace refhost {
namespace {

using test::expectNear;
using test::param;
using test::service;

constexpr double kQuarterTurn = 1.5707963267948966;

class ItemInfoTest : public ::testing::Test {
protected:
    // Root (null) > [Child (cube) > Grandchild (null)], Second (null); a light under Root; a
    // camera on its own.
    ItemInfoTest() {
        SceneBuilder b;
        root = b.null("Root")
                   .key(Channel::PositionX, Key::linear(0.0, 1.0))
                   .key(Channel::PositionX, Key::linear(1.0, 3.0))
                   .id();
        b.scene().item(root)->motion.setConstant(Channel::PositionY, 2.0);
        b.scene().item(root)->motion.setConstant(Channel::PositionZ, 3.0);
        b.scene().item(root)->motion.setConstant(Channel::Heading, kQuarterTurn);
        child = b.object("Child", unitCube())
                    .parent(root)
                    .position({1, 0, 0})
                    .pivot({0, 1, 0})
                    .scale({2, 2, 2})
                    .plugin("CustomObjHandler", "Other")
                    .plugin("CustomObjHandler", "Varnix")
                    .id();
        second = b.null("Second").parent(root).id();
        grandchild = b.null("Grandchild").parent(child).rotation({0, kQuarterTurn, 0}).id();
        light = b.light("Light").parent(root).id();
        camera = b.camera("Camera").id();
        b.plugin("VolumetricHandler", "Varnix");
        b.plugin("PixelFilterHandler", "Varnix");
        scene = b.build();
        scene.item(child)->plugins[1].enabled = false;
        scene.plugins[1].enabled = false;
        host = std::make_unique<ServiceHost>(scene);
        info = service<LWItemInfo>(LWITEMINFO_GLOBAL);
    }

    std::vector<ItemId> walk(LWItemType type) const {
        std::vector<ItemId> out;
        for (LWItemID i = info->first(type, LWITEM_NULL); i; i = info->next(i))
            out.push_back(fromItemHandle(i));
        return out;
    }

    std::vector<ItemId> children(ItemId parent) const {
        std::vector<ItemId> out;
        LWItemID p = toItemHandle(parent);
        for (LWItemID c = info->firstChild(p); c; c = info->nextChild(p, c))
            out.push_back(fromItemHandle(c));
        return out;
    }

    ItemId root, child, second, grandchild, light, camera;
    Scene scene;
    std::unique_ptr<ServiceHost> host;
    const LWItemInfo* info = nullptr;
};

TEST_F(ItemInfoTest, WalksFollowLoadOrderAndHostIds) {
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(walk(LWI_OBJECT),
              (std::vector<ItemId>{0x10000000, 0x10000001, 0x10000002, 0x10000003}));
    EXPECT_EQ(walk(LWI_LIGHT), (std::vector<ItemId>{0x20000000}));
    EXPECT_EQ(walk(LWI_CAMERA), (std::vector<ItemId>{0x30000000}));
    EXPECT_TRUE(walk(LWI_BONE).empty());
    EXPECT_EQ(children(root), (std::vector<ItemId>{child, second, light}));
    EXPECT_EQ(children(child), (std::vector<ItemId>{grandchild}));
    EXPECT_TRUE(children(grandchild).empty());
    EXPECT_EQ(fromItemHandle(info->parent(toItemHandle(grandchild))), child);
    EXPECT_EQ(info->parent(toItemHandle(root)), LWITEM_NULL);
}

TEST_F(ItemInfoTest, TypesNamesAndFlags) {
    EXPECT_EQ(info->type(toItemHandle(child)), LWI_OBJECT);
    EXPECT_EQ(info->type(toItemHandle(light)), LWI_LIGHT);
    EXPECT_EQ(info->type(toItemHandle(camera)), LWI_CAMERA);
    EXPECT_STREQ(info->name(toItemHandle(grandchild)), "Grandchild");
    EXPECT_EQ(info->flags(toItemHandle(child)), LWITEMF_ACTIVE);
    EXPECT_EQ(fromItemHandle(info->findByName("Second", LWI_OBJECT)), second);
    EXPECT_EQ(info->findByName("Second", LWI_LIGHT), LWITEM_NULL);
}

// Parent: position (1 + 2t, 2, 3), heading 90 degrees (its X axis points to world -Z, its Z
// axis to world +X). Child: position (1, 0, 0), pivot (0, 1, 0), scale 2.
TEST_F(ItemInfoTest, ParamsComposeParentPivotRotationAndScaleOverTime) {
    struct Case {
        LWItemParam param;
        ItemId item;
        double time;
        Vec3 expected;
    };
    const Case cases[] = {
        {LWIP_POSITION, child, 0.0, {1, 0, 0}},
        {LWIP_PIVOT, child, 0.0, {0, 1, 0}},
        {LWIP_SCALE, child, 0.5, {2, 2, 2}},
        {LWIP_ROTATION, root, 0.0, {kQuarterTurn, 0, 0}},
        {LWIP_POSITION, root, 0.5, {2, 2, 3}},
        {LWIP_W_POSITION, root, 1.0, {3, 2, 3}},
        {LWIP_RIGHT, child, 0.0, {0, 0, -2}},
        {LWIP_UP, child, 0.0, {0, 2, 0}},
        {LWIP_FORWARD, child, 0.0, {2, 0, 0}},
        // The child's pivot sits at its position: root position + root's X axis.
        {LWIP_W_POSITION, child, 0.0, {1, 2, 2}},
        {LWIP_W_POSITION, child, 0.5, {2, 2, 2}},
        {LWIP_W_POSITION, child, 1.0, {3, 2, 2}},
        // Grandchild (pitch 90 degrees) at the child's object-space origin, one unit below the
        // child's pivot: the child's world pivot (1, 2, 2) minus its up axis (0, 2, 0).
        {LWIP_W_POSITION, grandchild, 0.0, {1, 0, 2}},
        // Pitch turns the grandchild's Y axis towards its parent's +Z, then the child maps it.
        {LWIP_UP, grandchild, 0.0, {2, 0, 0}},
        {LWIP_FORWARD, grandchild, 0.0, {0, -2, 0}},
        {LWIP_RIGHT, grandchild, 0.0, {0, 0, -2}},
        {LWIP_PIVOT_ROT, child, 0.0, {0, 0, 0}},
    };
    for (const Case& c : cases)
        expectNear(param(info, c.item, c.param, c.time), c.expected,
                   ("param " + std::to_string(c.param) + " of " + std::to_string(c.item) + " at " +
                    std::to_string(c.time))
                       .c_str());
}

TEST_F(ItemInfoTest, ServersListEntriesOfAClassWithTheirFlags) {
    LWItemID c = toItemHandle(child);
    EXPECT_STREQ(info->server(c, "CustomObjHandler", 1), "Other");
    EXPECT_STREQ(info->server(c, "CustomObjHandler", 2), "Varnix");
    EXPECT_EQ(info->server(c, "CustomObjHandler", 3), nullptr);
    EXPECT_EQ(info->server(c, "CustomObjHandler", 0), nullptr);
    EXPECT_EQ(info->server(c, "VolumetricHandler", 1), nullptr);
    EXPECT_EQ(info->serverFlags(c, "CustomObjHandler", 1), 0u);
    EXPECT_EQ(info->serverFlags(c, "CustomObjHandler", 2), LWSRVF_DISABLED);
    // The scene's own servers sit on the null item.
    EXPECT_STREQ(info->server(LWITEM_NULL, "VolumetricHandler", 1), "Varnix");
    EXPECT_EQ(info->serverFlags(LWITEM_NULL, "VolumetricHandler", 1), 0u);
    EXPECT_STREQ(info->server(LWITEM_NULL, "PixelFilterHandler", 1), "Varnix");
    EXPECT_EQ(info->serverFlags(LWITEM_NULL, "PixelFilterHandler", 1), LWSRVF_DISABLED);
    EXPECT_EQ(info->server(LWITEM_NULL, nullptr, 1), nullptr);
}

TEST_F(ItemInfoTest, BadHandlesAnswerNullOrZero) {
    const LWItemID bad[] = {
        LWITEM_NULL,
        toItemHandle(0x10000099), // past the last object
        toItemHandle(0x40000000), // a type the scene has no items of
        reinterpret_cast<LWItemID>(std::uintptr_t{0xDEADBEEFCAFEull}), // beyond 32 bits
    };
    for (LWItemID id : bad) {
        EXPECT_EQ(info->next(id), LWITEM_NULL);
        EXPECT_EQ(info->parent(id), LWITEM_NULL);
        EXPECT_EQ(info->type(id), -1);
        EXPECT_EQ(info->name(id), nullptr);
        EXPECT_EQ(info->flags(id), 0u);
        EXPECT_EQ(info->server(id, "CustomObjHandler", 1), nullptr);
        LWDVector v = {7, 7, 7};
        info->param(id, LWIP_W_POSITION, 0.0, v);
        EXPECT_EQ(v[0], 0.0);
        EXPECT_EQ(v[1], 0.0);
        EXPECT_EQ(v[2], 0.0);
    }
    EXPECT_EQ(info->nextChild(toItemHandle(root), toItemHandle(grandchild)), LWITEM_NULL);
    EXPECT_EQ(info->first(99, LWITEM_NULL), LWITEM_NULL);
    info->param(toItemHandle(child), LWIP_POSITION, 0.0, nullptr); // no crash
}

TEST(ItemInfoNoHost, TablesAnswerNothingWithoutAHost) {
    LWItemInfo table;
    {
        Scene scene;
        scene.addNull("A");
        ServiceHost host(scene);
        table = *test::service<LWItemInfo>(LWITEMINFO_GLOBAL);
    }
    EXPECT_EQ(table.first(LWI_OBJECT, LWITEM_NULL), LWITEM_NULL);
    EXPECT_EQ(table.name(toItemHandle(0x10000000)), nullptr);
}

} // namespace
} // namespace refhost
