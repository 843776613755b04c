#include "refhost/scene/scene.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace refhost {
namespace {

// Load order: Obj0, Light0, Obj1, Cam0, Obj2.
class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        o0 = scene.addObject("Obj0").id;
        l0 = scene.addLight("Light0").id;
        o1 = scene.addNull("Obj1").id;
        c0 = scene.addCamera("Cam0").id;
        o2 = scene.addNull("Obj2").id;
    }
    Scene scene;
    ItemId o0{}, l0{}, o1{}, c0{}, o2{};
};

TEST_F(HierarchyTest, IdsFollowTheHostScheme) {
    EXPECT_EQ(o0, 0x10000000u);
    EXPECT_EQ(o1, 0x10000001u);
    EXPECT_EQ(o2, 0x10000002u);
    EXPECT_EQ(l0, 0x20000000u);
    EXPECT_EQ(c0, 0x30000000u);
    EXPECT_EQ(scene.currentCamera, c0);
    EXPECT_EQ(scene.item(o1)->name, "Obj1");
    EXPECT_TRUE(scene.item(o1)->isNull());
}

TEST_F(HierarchyTest, UnknownIdsAnswerNothing) {
    // The null item is no item either, though its children are the roots.
    EXPECT_EQ(scene.item(kNullItem), nullptr);
    EXPECT_EQ(scene.next(kNullItem), kNullItem);
    for (ItemId id : {0x10000003u, 0x20000001u, 0x40000000u, 0x50000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(scene.item(id), nullptr) << std::hex << id;
        EXPECT_EQ(scene.next(id), kNullItem);
        EXPECT_EQ(scene.firstChild(id), kNullItem);
        EXPECT_EQ(scene.parentOf(id), kNullItem);
    }
    EXPECT_EQ(scene.findByName("Nope"), nullptr);
    EXPECT_FALSE(scene.setParent(0x10000009u, o0));
    EXPECT_FALSE(scene.setParent(o0, 0x10000009u));
}

TEST_F(HierarchyTest, FirstAndNextWalkEachTypeInLoadOrder) {
    EXPECT_EQ(scene.first(ItemType::Object), o0);
    EXPECT_EQ(scene.next(o0), o1);
    EXPECT_EQ(scene.next(o1), o2);
    EXPECT_EQ(scene.next(o2), kNullItem);
    EXPECT_EQ(scene.first(ItemType::Light), l0);
    EXPECT_EQ(scene.next(l0), kNullItem);
    Scene empty;
    EXPECT_EQ(empty.first(ItemType::Camera), kNullItem);
    EXPECT_EQ(scene.findByName("Cam0")->id, c0);
}

TEST_F(HierarchyTest, ChildrenWalkInLoadOrderAcrossTypes) {
    ASSERT_TRUE(scene.setParent(o2, o0));
    ASSERT_TRUE(scene.setParent(l0, o0));
    ASSERT_TRUE(scene.setParent(c0, o0));
    EXPECT_EQ(scene.firstChild(o0), l0);
    EXPECT_EQ(scene.nextChild(o0, l0), c0);
    EXPECT_EQ(scene.nextChild(o0, c0), o2);
    EXPECT_EQ(scene.nextChild(o0, o2), kNullItem);
    EXPECT_EQ(scene.nextChild(o0, o1), kNullItem); // not a child of o0
    EXPECT_EQ(scene.firstChild(o1), kNullItem);
    // The null item's children are the roots.
    EXPECT_EQ(scene.firstChild(kNullItem), o0);
    EXPECT_EQ(scene.nextChild(kNullItem, o0), o1);
    EXPECT_EQ(scene.nextChild(kNullItem, o1), kNullItem);
}

TEST_F(HierarchyTest, ParentCyclesAreRefused) {
    ASSERT_TRUE(scene.setParent(o1, o0));
    ASSERT_TRUE(scene.setParent(o2, o1));
    EXPECT_FALSE(scene.setParent(o0, o2)); // o2 descends from o0
    EXPECT_FALSE(scene.setParent(o0, o1));
    EXPECT_FALSE(scene.setParent(o0, o0));
    EXPECT_EQ(scene.parentOf(o0), kNullItem);
    // Re-parenting away from the chain, and un-parenting, are fine.
    EXPECT_TRUE(scene.setParent(o2, l0));
    EXPECT_TRUE(scene.setParent(o0, o2));
    EXPECT_TRUE(scene.setParent(o0, kNullItem));
}

TEST_F(HierarchyTest, ScenePluginsByClass) {
    scene.plugins.push_back({"VolumetricHandler", "Varnix", true, "", nullptr});
    scene.plugins.push_back({"PixelFilterHandler", "Other", false, "x", nullptr});
    scene.plugins.push_back({"PixelFilterHandler", "Varnix", true, "y", nullptr});
    auto filters = scene.pluginsOfClass("PixelFilterHandler");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1]->serverName, "Varnix");
    EXPECT_TRUE(scene.pluginsOfClass("ShaderHandler").empty());
}

// Parents set in one batch, as a scene reader sets them: a link that would close a cycle is left
// out just as setParent in link order would refuse it, and its child stays without a parent.
struct BatchCase {
    const char* name;
    std::vector<std::pair<int, int>> links; // items by fixture index (0 o0, 1 l0, 2 o1, 3 c0,
                                            // 4 o2, 9 an unknown ID, -1 the null item)
    std::vector<std::size_t> leftOut;
    std::vector<int> parents; // then: each fixture item's parent, by fixture index
};

class HierarchyBatch : public HierarchyTest, public ::testing::WithParamInterface<BatchCase> {
protected:
    ItemId idOf(int index) const {
        const ItemId ids[] = {o0, l0, o1, c0, o2};
        return index < 0 ? kNullItem : index > 4 ? 0x10000009u : ids[index];
    }
};

TEST_P(HierarchyBatch, SetsEveryLinkButThoseThatCannotBe) {
    const BatchCase& c = GetParam();
    std::vector<ParentLink> links;
    for (const auto& [child, parent] : c.links)
        links.push_back({idOf(child), idOf(parent)});
    EXPECT_EQ(scene.setParents(links), c.leftOut);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene.parentOf(idOf(i)), idOf(c.parents[static_cast<std::size_t>(i)])) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HierarchyBatch,
    ::testing::Values(
        BatchCase{"Chain", {{2, 0}, {4, 2}}, {}, {-1, -1, 0, -1, 2}},
        BatchCase{"CycleLosesItsLastLink", {{2, 0}, {4, 2}, {0, 4}}, {2}, {-1, -1, 0, -1, 2}},
        BatchCase{"TwoCyclesEachLoseTheirLast", {{0, 2}, {2, 0}, {1, 3}, {3, 1}}, {1, 3},
                  {2, 3, -1, -1, -1}},
        BatchCase{"BadItemsAreLeftOut", {{0, 0}, {2, 9}, {4, 2}}, {0, 1}, {-1, -1, -1, -1, 2}},
        BatchCase{"ALaterLinkOfTheSameChildWins", {{2, 0}, {2, 1}, {2, -1}, {4, 2}}, {},
                  {-1, -1, -1, -1, 2}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HierarchyTest, ABatchCycleThroughAnExistingParentIsRefused) {
    ASSERT_TRUE(scene.setParent(o1, o2));
    const std::vector<ParentLink> links{{o2, o1}};
    EXPECT_EQ(scene.setParents(links), std::vector<std::size_t>{0});
    EXPECT_EQ(scene.parentOf(o1), o2);
    EXPECT_EQ(scene.parentOf(o2), kNullItem);
}

// Linear in the items: a 100,000-deep chain is set, and closed into a ring is refused, at once.
TEST(SceneParents, AHundredThousandDeepChainIsSetInOneBatch) {
    constexpr std::size_t kDepth = 100000;
    Scene scene;
    std::vector<ParentLink> links;
    for (std::size_t i = 0; i < kDepth; ++i) {
        const ItemId id = scene.addNull("N").id;
        if (i > 0) links.push_back({id, id - 1});
    }
    EXPECT_TRUE(scene.setParents(links).empty());
    const ItemId deepest = scene.items(ItemType::Object).back()->id;
    std::size_t depth = 0;
    for (ItemId p = scene.parentOf(deepest); p != kNullItem; p = scene.parentOf(p))
        ++depth;
    EXPECT_EQ(depth, kDepth - 1);

    const ItemId root = scene.first(ItemType::Object);
    const std::vector<ParentLink> ring{{root, deepest}};
    EXPECT_EQ(scene.setParents(ring), std::vector<std::size_t>{0});
    EXPECT_EQ(scene.parentOf(root), kNullItem);
}

} // namespace
} // namespace refhost
