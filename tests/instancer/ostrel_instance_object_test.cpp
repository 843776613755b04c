// The instancer object: defaults, registry membership, description, renumbering, the object check
// and list editing.
#include "instancer/ostrel_instance_object.h"
#include "render/render_state.h"
#include "settings/settings_fields.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnix {
namespace {

using test::FakeHost;
using test::itemId;

bool registered(const OstrelInstanceObject* object) {
    return std::find(instancerRegistry.begin(), instancerRegistry.end(), object) !=
           instancerRegistry.end();
}

TEST(OstrelInstanceObject, FreshObjectHoldsDefaults) {
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(70000));
    EXPECT_EQ(object.item, itemId(70000));
    EXPECT_EQ(object.seed, 4465);
    EXPECT_EQ(object.emitterType, 0);
    EXPECT_EQ(object.previewType, 0);
    EXPECT_EQ(object.editIndex, 0);
    EXPECT_EQ(object.flags(), 0u);
    EXPECT_STREQ(object.name(), "Varnix");
    EXPECT_EQ(object.useItems()[0], LWITEM_NULL);
    ASSERT_EQ(object.representatives.size(), 1u);
    const RepresentativeSettings& entry = object.representatives[0];
    EXPECT_EQ(entry.object, LWITEM_NULL);
    EXPECT_EQ(entry.density, 1.0);
    EXPECT_TRUE(entry.densityMap.empty());
    EXPECT_TRUE(entry.scaleMap.empty());
    EXPECT_EQ(entry.applyTransform, 0);
    EXPECT_EQ(entry.rotationType, 0);
    EXPECT_EQ(entry.rotationMin, (SettingsVector{0, 0, 0}));
    EXPECT_EQ(entry.rotationMax, (SettingsVector{0, 0, 0}));
    EXPECT_EQ(entry.rotationStep, (SettingsVector{0, 0, 0}));
    EXPECT_EQ(entry.target, LWITEM_NULL);
    EXPECT_EQ(entry.orientation, 0);
    EXPECT_EQ(entry.scaleType, 1);
    EXPECT_EQ(entry.scaleMin, (SettingsVector{1, 1, 1}));
    EXPECT_EQ(entry.scaleMax, (SettingsVector{1, 1, 1}));
}

TEST(OstrelInstanceObject, SeedIsItemNumberModulo65535) {
    const struct {
        std::uint32_t item;
        int seed;
    } cases[] = {{0, 0},          {70000, 4465},
                 {65535, 0},      {0x10000000, 0x10000000 % 65535},
                 {0xFFFFFFFF, 0}, {0x30000002, 0x30000002 % 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(OstrelInstanceObject::defaultSeed(itemId(c.item)), c.seed) << c.item;
}

TEST(OstrelInstanceObject, JoinsAndLeavesTheInstancerRegistry) {
    FakeHost host;
    host.fillSceneSlots();
    const std::size_t before = instancerRegistry.size();
    auto* first = new OstrelInstanceObject(itemId(0x10000000));
    auto* second = new OstrelInstanceObject(itemId(0x10000001));
    EXPECT_EQ(instancerRegistry.size(), before + 2);
    EXPECT_TRUE(registered(first));
    delete first;
    EXPECT_FALSE(registered(first));
    EXPECT_TRUE(registered(second));
    delete second;
    EXPECT_EQ(instancerRegistry.size(), before);
}

TEST(OstrelInstanceObject, ValueListsMatchTheirFields) {
    EXPECT_EQ(emitterTypeLabels[2], std::string("Surface"));
    EXPECT_EQ(previewTypeLabels[2], std::string("Bounding Box"));
    EXPECT_EQ(rotationTypeLabels[RotationType::ParkingLot], std::string("Parking Lot"));
    EXPECT_EQ(scaleTypeLabels[ScaleType::RandomSize], std::string("Random Size"));
    // Every field is declared once, each with its own member.
    for (std::size_t i = 0; i < representativeFields.size(); ++i)
        for (std::size_t j = i + 1; j < representativeFields.size(); ++j)
            EXPECT_NE(representativeFields[i].member, representativeFields[j].member)
                << representativeFields[i].identifier;
}

// ---- Description ------------------------------------------------------------------------------

TEST(OstrelInstanceObject, DescriptionNamesEveryObjectInOrder) {
    FakeHost host;
    host.fillSceneSlots({{itemId(0x10000000), "Rock"}, {itemId(0x10000001), "Tree (2)"}});
    OstrelInstanceObject object(itemId(0x10000005));
    EXPECT_STREQ(object.describe(), "Varnix: ");

    object.representatives[0].object = itemId(0x10000001);
    object.representatives.emplace_back(); // no object: empty name
    object.representatives.emplace_back().object = itemId(0x10000000);
    EXPECT_STREQ(object.describe(), "Varnix: Tree (2), , Rock");
}

TEST(OstrelInstanceObject, DescriptionIsTextAndStopsAt250Characters) {
    const std::string longName(60, 'n');
    FakeHost host;
    host.fillSceneSlots({{itemId(0x10000000), longName}, {itemId(0x10000001), "100% %s %n"}});
    OstrelInstanceObject object(itemId(0x10000005));
    object.representatives.assign(10, RepresentativeSettings{});
    for (auto& entry : object.representatives)
        entry.object = itemId(0x10000000);
    const std::string described = object.describe();
    EXPECT_EQ(described.size(), 250u);
    EXPECT_EQ(described,
              ("Varnix: " + longName + ", " + longName + ", " + longName + ", " + longName)
                  .substr(0, 250));

    object.representatives.assign(1, RepresentativeSettings{});
    object.representatives[0].object = itemId(0x10000001);
    EXPECT_STREQ(object.describe(), "Varnix: 100% %s %n");
}

// ---- Renumbering ------------------------------------------------------------------------------

TEST(OstrelInstanceObject, RenumberingUsesTheFirstMatchingPair) {
    FakeHost host;
    host.fillSceneSlots();
    const LWItemID a = itemId(0x10000000), b = itemId(0x10000001), c = itemId(0x10000002);
    const LWItemID light = itemId(0x20000000), otherLight = itemId(0x20000004);
    OstrelInstanceObject object(a);
    object.representatives[0].object = a;
    object.representatives[0].target = light;
    object.representatives.emplace_back().object = c;

    const LWItemID pairs[] = {a, b, b, c, light, otherLight, LWITEM_NULL, LWITEM_NULL};
    object.changeID(pairs);
    EXPECT_EQ(object.item, b);
    EXPECT_EQ(object.representatives[0].object, b);               // A -> B, not on to C
    EXPECT_EQ(object.representatives[0].target, otherLight);      // targets follow as well
    EXPECT_EQ(object.representatives[1].object, c);               // no pair for C
    EXPECT_EQ(object.seed, OstrelInstanceObject::defaultSeed(a)); // the seed is a setting

    object.changeID(nullptr);
    EXPECT_EQ(object.item, b);
}

// ---- Object check -----------------------------------------------------------------------------

TEST(OstrelInstanceObject, ObjectCheckReplacesMissingObjects) {
    const LWItemID first = itemId(0x10000000), second = itemId(0x10000001);
    const LWItemID gone = itemId(0x10000009), light = itemId(0x20000000);
    const std::vector<std::pair<LWItemID, std::string>> scene = {{first, "A"}, {second, "B"}};
    const struct {
        const char* name;
        bool sceneHasObjects;
        LWItemID before;
        LWItemID after;
    } cases[] = {
        {"present object stays", true, second, second},
        {"missing object becomes the first", true, gone, first},
        {"no object becomes the first", true, LWITEM_NULL, first},
        {"a light is not an object", true, light, first},
        {"empty scene leaves none", false, gone, LWITEM_NULL},
    };
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(0x10000005));
    for (const auto& c : cases) {
        host.fillSceneSlots(c.sceneHasObjects ? scene : decltype(scene){});
        RepresentativeSettings& entry = object.representatives[0];
        entry.object = c.before;
        object.checkObject(entry);
        EXPECT_EQ(entry.object, c.after) << c.name;
    }
}

// ---- List editing -----------------------------------------------------------------------------

// Entries are told apart by their density.
std::vector<double> densities(const OstrelInstanceObject& object) {
    std::vector<double> result;
    for (const auto& entry : object.representatives)
        result.push_back(entry.density);
    return result;
}

TEST(OstrelInstanceObject, ListEditing) {
    enum Op { Insert, Remove };
    const struct {
        const char* name;
        std::vector<double> list;
        int editIndex;
        Op op;
        bool changed;
        std::vector<double> listAfter;
        int editIndexAfter;
    } cases[] = {
        {"insert copies the edited entry after it", {1, 2, 3}, 1, Insert, true, {1, 2, 2, 3}, 2},
        {"insert after the last", {1, 2}, 1, Insert, true, {1, 2, 2}, 2},
        {"insert with a stale index", {1, 2}, 7, Insert, true, {1, 2, 2}, 2},
        {"remove the only entry is refused", {1}, 0, Remove, false, {1}, 0},
        {"remove the edited last of three", {1, 2, 3}, 2, Remove, true, {1, 2}, 1},
        {"remove the first", {1, 2, 3}, 0, Remove, true, {2, 3}, 0},
        {"remove a middle entry", {1, 2, 3}, 1, Remove, true, {1, 3}, 1},
    };
    FakeHost host;
    host.fillSceneSlots();
    for (const auto& c : cases) {
        OstrelInstanceObject object(itemId(0x10000000));
        object.representatives.clear();
        for (double d : c.list)
            object.representatives.emplace_back().density = d;
        object.editIndex = c.editIndex;
        if (c.op == Insert)
            object.insertRepresentativeCopy();
        else
            EXPECT_EQ(object.removeRepresentative(), c.changed) << c.name;
        EXPECT_EQ(densities(object), c.listAfter) << c.name;
        EXPECT_EQ(object.editIndex, c.editIndexAfter) << c.name;
    }
}

TEST(OstrelInstanceObject, InsertedCopyIsIndependent) {
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(0x10000000));
    object.representatives[0].densityMap = "Weights";
    object.insertRepresentativeCopy();
    object.representatives[1].densityMap = "Other";
    EXPECT_EQ(object.representatives[0].densityMap, "Weights");
}

} // namespace
} // namespace varnix
