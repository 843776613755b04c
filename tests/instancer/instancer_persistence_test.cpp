// The instancer's scene storage: chunk order, the representative list block and its versions,
// legacy chunks, copying, and damaged list blocks.
#include "instancer/ostrel_instance_object.h"
#include "instancer/representative_list_io.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnix {
namespace {

using test::FakeHost;
using test::itemId;
using test::MemoryBlock;
using test::MemoryLoadState;
using test::MemorySaveState;

constexpr std::int32_t emobTag = 0x454D4F42; // "EMOB"

MemoryBlock saved(OstrelInstanceObject& object, int ioMode = LWIO_SCENE) {
    MemorySaveState state(ioMode);
    EXPECT_EQ(object.save(state.state()), nullptr);
    return state.root();
}

LWError loadInto(OstrelInstanceObject& object, const MemoryBlock& root, int ioMode = LWIO_SCENE) {
    MemoryLoadState state(root, ioMode);
    return object.load(state.state());
}

std::vector<std::string> childTokens(const MemoryBlock& block) {
    std::vector<std::string> tokens;
    for (const MemoryBlock& child : block.children)
        tokens.push_back(child.token);
    return tokens;
}

// An instancer whose every setting differs from its default; values are exact in float.
void setEverything(OstrelInstanceObject& object) {
    object.emitterType = 2;
    object.previewType = 1;
    object.seed = -12345;
    RepresentativeSettings a;
    a.object = itemId(0x10000003);
    a.density = 0.25;
    a.densityMap = "Density Weights";
    a.applyTransform = 2;
    a.rotationType = 6;
    a.rotationMin = {-0.5, -1.25, 0.125};
    a.rotationMax = {0.5, 1.25, 3.0};
    a.rotationStep = {0.0625, 0.0, 1.5};
    a.target = itemId(0x20000001);
    a.orientation = 1;
    a.scaleType = 0;
    a.scaleMin = {0.5, 0.75, 2.0};
    a.scaleMax = {4.0, 8.0, 16.0};
    a.scaleMap = "Size";
    RepresentativeSettings b;
    b.object = itemId(0x10000000);
    b.density = 0.0;
    object.representatives = {a, b};
}

class InstancerPersistence : public ::testing::Test {
protected:
    void SetUp() override { host.fillSceneSlots(); }

    FakeHost host;
};

TEST_F(InstancerPersistence, SceneModeWritesFourChunksInsidePlug) {
    OstrelInstanceObject object(itemId(70000));
    const MemoryBlock root = saved(object);
    ASSERT_EQ(childTokens(root), std::vector<std::string>{"PLUG"});
    const MemoryBlock& plug = root.children[0];
    EXPECT_EQ(childTokens(plug), (std::vector<std::string>{"EMIT", "EMOB", "PREV", "SEED"}));

    // EMOB: tag, version 1604, one entry.
    MemoryLoadState state(*plug.child("EMOB"));
    int head[3] = {};
    ASSERT_EQ(state.state()->readI4(state.state()->readData, head, 3), 3);
    EXPECT_EQ(head[0], emobTag);
    EXPECT_EQ(head[1], 1604);
    EXPECT_EQ(head[2], 1);
}

TEST_F(InstancerPersistence, ObjectModeWritesTheChunksAloneAndReadsThemBack) {
    OstrelInstanceObject source(itemId(1));
    setEverything(source);
    const MemoryBlock root = saved(source, LWIO_OBJECT);
    EXPECT_EQ(childTokens(root), (std::vector<std::string>{"EMIT", "EMOB", "PREV", "SEED"}));

    OstrelInstanceObject loaded(itemId(2));
    EXPECT_EQ(loadInto(loaded, root, LWIO_OBJECT), nullptr);
    EXPECT_EQ(loaded.representatives, source.representatives);
    EXPECT_EQ(loaded.seed, source.seed);
}

TEST_F(InstancerPersistence, FreshInstancerRoundTrips) {
    OstrelInstanceObject source(itemId(70000));
    OstrelInstanceObject loaded(itemId(0x10000000));
    loaded.emitterType = 1;
    EXPECT_EQ(loadInto(loaded, saved(source)), nullptr);
    EXPECT_EQ(loaded.emitterType, 0);
    EXPECT_EQ(loaded.previewType, 0);
    EXPECT_EQ(loaded.seed, 4465);
    EXPECT_EQ(loaded.item, itemId(0x10000000));
    EXPECT_EQ(loaded.representatives, std::vector<RepresentativeSettings>(1));
}

TEST_F(InstancerPersistence, EverySettingRoundTrips) {
    OstrelInstanceObject source(itemId(1));
    setEverything(source);
    OstrelInstanceObject loaded(itemId(2));
    EXPECT_EQ(loadInto(loaded, saved(source)), nullptr);
    EXPECT_EQ(loaded.emitterType, 2);
    EXPECT_EQ(loaded.previewType, 1);
    EXPECT_EQ(loaded.seed, -12345);
    EXPECT_EQ(loaded.representatives, source.representatives);
}

TEST_F(InstancerPersistence, DoublesComeBackRoundedToFloat) {
    OstrelInstanceObject source(itemId(1));
    source.representatives[0].density = 0.1;
    source.representatives[0].rotationMax = {0.1, 0.2, 0.3};
    OstrelInstanceObject loaded(itemId(1));
    ASSERT_EQ(loadInto(loaded, saved(source)), nullptr);
    EXPECT_EQ(loaded.representatives[0].density, static_cast<double>(0.1f));
    EXPECT_NE(loaded.representatives[0].density, 0.1);
    EXPECT_EQ(loaded.representatives[0].rotationMax[2], static_cast<double>(0.3f));
}

// ---- List versions ----------------------------------------------------------------------------

// One entry of a list block as a file of `version` holds it: density 0.5, map "D", object 7,
// applyTransform 1, rotation type 3, rotation max (1, 2, 3), min (-1, -2, -3), step (4, 5, 6),
// target 9, orientation 1, scale type 0, scale max (2, 2, 2), min (0.5, 0.5, 0.5), map "S".
void appendEntry(MemoryBlock& block, int version) {
    block.appendFP(0.5f);
    block.appendString("D");
    block.appendI4(7);
    if (version >= 1502) block.appendI4(1);
    block.appendI4(3);
    for (float v : {1.0f, 2.0f, 3.0f})
        block.appendFP(v);
    for (float v : {-1.0f, -2.0f, -3.0f})
        block.appendFP(v);
    if (version >= 1604)
        for (float v : {4.0f, 5.0f, 6.0f})
            block.appendFP(v);
    if (version >= 1600) block.appendI4(9);
    if (version >= 1601) block.appendI4(1);
    block.appendI4(0);
    for (float v : {2.0f, 2.0f, 2.0f})
        block.appendFP(v);
    for (float v : {0.5f, 0.5f, 0.5f})
        block.appendFP(v);
    if (version >= 1501) block.appendString("S");
}

// A scene root with a "PLUG" block holding only an "EMOB" block of `entries` entries.
MemoryBlock listFile(int version, int entries, int count) {
    MemoryBlock root;
    MemoryBlock& emob = root.addChild("PLUG").addChild("EMOB");
    emob.appendI4(emobTag);
    emob.appendI4(version);
    emob.appendI4(count);
    for (int i = 0; i < entries; ++i)
        appendEntry(emob, version);
    return root;
}

TEST_F(InstancerPersistence, ListVersionsLoadTheirFieldsAndDefaultTheRest) {
    for (int version : {1500, 1501, 1502, 1600, 1601, 1604}) {
        SCOPED_TRACE(version);
        OstrelInstanceObject object(itemId(1));
        ASSERT_EQ(loadInto(object, listFile(version, 2, 2)), nullptr);
        ASSERT_EQ(object.representatives.size(), 2u);
        const RepresentativeSettings& e = object.representatives[1];
        EXPECT_EQ(e.density, 0.5);
        EXPECT_EQ(e.densityMap, "D");
        EXPECT_EQ(e.object, itemId(7));
        EXPECT_EQ(e.rotationType, 3);
        EXPECT_EQ(e.rotationMax, (SettingsVector{1, 2, 3}));
        EXPECT_EQ(e.rotationMin, (SettingsVector{-1, -2, -3}));
        EXPECT_EQ(e.scaleType, 0);
        EXPECT_EQ(e.scaleMax, (SettingsVector{2, 2, 2}));
        EXPECT_EQ(e.scaleMin, (SettingsVector{0.5, 0.5, 0.5}));
        EXPECT_EQ(e.scaleMap, version >= 1501 ? "S" : "");
        EXPECT_EQ(e.applyTransform, version >= 1502 ? 1 : 0);
        EXPECT_EQ(e.target, version >= 1600 ? itemId(9) : LWITEM_NULL);
        EXPECT_EQ(e.orientation, version >= 1601 ? 1 : 0);
        const SettingsVector step = version >= 1604 ? SettingsVector{4, 5, 6} : SettingsVector{};
        EXPECT_EQ(e.rotationStep, step);
    }
}

TEST_F(InstancerPersistence, EmptyListBlockLeavesOneDefaultEntry) {
    OstrelInstanceObject object(itemId(1));
    setEverything(object);
    object.editIndex = 1;
    ASSERT_EQ(loadInto(object, listFile(1604, 0, 0)), nullptr);
    EXPECT_EQ(object.representatives, std::vector<RepresentativeSettings>(1));
    EXPECT_EQ(object.editIndex, 0);
}

TEST_F(InstancerPersistence, ShorterLoadedListClampsTheEditedEntry) {
    OstrelInstanceObject object(itemId(1));
    object.representatives.resize(5);
    object.editIndex = 4;
    ASSERT_EQ(loadInto(object, listFile(1604, 2, 2)), nullptr);
    EXPECT_EQ(object.editIndex, 1);
}

// ---- Legacy chunks ----------------------------------------------------------------------------

TEST_F(InstancerPersistence, LegacyOnlyFileFillsTheFirstEntry) {
    MemoryBlock root;
    MemoryBlock& plug = root.addChild("PLUG");
    auto integer = [&](const char* id, int value) {
        MemoryBlock& block = plug.addChild(id);
        block.appendI4(0x494E5456); // "INTV"
        block.appendI4(value);
    };
    auto vector = [&](const char* id, float x, float y, float z) {
        MemoryBlock& block = plug.addChild(id);
        block.appendI4(0x504F4E54); // "PONT"
        for (float v : {x, y, z})
            block.appendFP(v);
    };
    MemoryBlock& repr = plug.addChild("REPR");
    repr.appendI4(0x4954454D); // "ITEM"
    repr.appendI4(0x10000002);
    MemoryBlock& dens = plug.addChild("DENS");
    dens.appendI4(0x444F5542); // "DOUB"
    dens.appendFP(0.75f);
    integer("RTYP", 4);
    vector("RMIN", -1, -2, -3);
    vector("RMAX", 1, 2, 3);
    integer("STYP", 0);
    vector("SMIN", 0.5f, 0.5f, 0.5f);
    vector("SMAX", 3, 3, 3);
    integer("POLY", 1);

    OstrelInstanceObject object(itemId(1));
    ASSERT_EQ(loadInto(object, root), nullptr);
    EXPECT_EQ(object.emitterType, 1);
    ASSERT_EQ(object.representatives.size(), 1u);
    RepresentativeSettings expected;
    expected.object = itemId(0x10000002);
    expected.density = 0.75;
    expected.rotationType = 4;
    expected.rotationMin = {-1, -2, -3};
    expected.rotationMax = {1, 2, 3};
    expected.scaleType = 0;
    expected.scaleMin = {0.5, 0.5, 0.5};
    expected.scaleMax = {3, 3, 3};
    EXPECT_EQ(object.representatives[0], expected);
    EXPECT_EQ(object.seed, OstrelInstanceObject::defaultSeed(itemId(1)));
}

TEST_F(InstancerPersistence, MissingPlugBlockChangesNothing) {
    OstrelInstanceObject object(itemId(1));
    setEverything(object);
    MemoryBlock root;
    root.addChild("EMIT").appendI4(0x494E5456);
    EXPECT_STREQ(loadInto(object, root), "ERROR: Plugin could not load data!");
    EXPECT_EQ(object.emitterType, 2);
    EXPECT_EQ(object.representatives.size(), 2u);
}

// ---- Copy -------------------------------------------------------------------------------------

TEST_F(InstancerPersistence, CopyReplacesTheListWithADeepCopy) {
    OstrelInstanceObject source(itemId(0x10000001));
    setEverything(source);
    source.representatives.emplace_back().scaleMap = "Third";
    OstrelInstanceObject destination(itemId(0x10000002));
    destination.editIndex = 0;

    EXPECT_EQ(destination.copy(source), nullptr);
    EXPECT_EQ(destination.representatives, source.representatives);
    EXPECT_EQ(destination.representatives.size(), 3u);
    EXPECT_EQ(destination.item, itemId(0x10000002));
    EXPECT_EQ(destination.emitterType, 2);
    EXPECT_EQ(destination.previewType, 1);
    EXPECT_EQ(destination.seed, -12345);
    source.representatives[0].densityMap = "Changed later";
    EXPECT_EQ(destination.representatives[0].densityMap, "Density Weights");

    // Copying a shorter list back keeps the edited entry valid.
    OstrelInstanceObject fresh(itemId(0x10000003));
    destination.editIndex = 2;
    destination.copy(fresh);
    EXPECT_EQ(destination.representatives.size(), 1u);
    EXPECT_EQ(destination.editIndex, 0);
}

// ---- Damaged list blocks ----------------------------------------------------------------------

struct DamagedList {
    const char* name;
    MemoryBlock emob;
};

std::vector<DamagedList> damagedLists() {
    std::vector<DamagedList> cases;
    auto add = [&](const char* name, int tag, int version, int count) -> MemoryBlock& {
        MemoryBlock& emob = cases.emplace_back(DamagedList{name, {}}).emob;
        emob.appendI4(tag);
        emob.appendI4(version);
        emob.appendI4(count);
        return emob;
    };
    {
        MemoryBlock& emob = add("truncated in the second entry", emobTag, 1604, 2);
        appendEntry(emob, 1604);
        emob.appendFP(0.5f);
        emob.appendString("D");
    }
    {
        MemoryBlock& emob = add("map name without its terminator", emobTag, 1604, 1);
        emob.appendFP(0.5f);
        emob.appendString("Density", false);
    }
    appendEntry(add("wrong kind tag", 0x494E5456, 1604, 1), 1604);
    appendEntry(add("count of two billion", emobTag, 1604, 2000000000), 1604);
    appendEntry(add("negative count", emobTag, 1604, -1), 1604);
    appendEntry(add("newer version", emobTag, 1700, 1), 1604);
    appendEntry(add("older than the oldest version", emobTag, 1499, 1), 1500);
    cases.push_back(DamagedList{"empty block", {}});
    {
        MemoryBlock& emob = cases.emplace_back(DamagedList{"head cut short", {}}).emob;
        emob.appendI4(emobTag);
        emob.appendI4(1604);
    }
    return cases;
}

TEST_F(InstancerPersistence, DamagedListBlockLeavesTheListAndReports) {
    for (const DamagedList& c : damagedLists()) {
        SCOPED_TRACE(c.name);
        MemoryBlock root;
        MemoryBlock& plug = root.addChild("PLUG");
        plug.addChild("EMOB").data = c.emob.data;
        MemoryBlock& seed = plug.addChild("SEED");
        seed.appendI4(0x494E5456);
        seed.appendI4(77);

        OstrelInstanceObject object(itemId(1));
        setEverything(object);
        const std::vector<RepresentativeSettings> before = object.representatives;
        object.editIndex = 1;
        const LWError error = loadInto(object, root);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(std::string(error).find("\"EMOB\""), std::string::npos) << error;
        EXPECT_EQ(object.representatives, before);
        EXPECT_EQ(object.editIndex, 1);
        EXPECT_EQ(object.seed, 77); // the chunks after the damaged one still load
    }
}

TEST_F(InstancerPersistence, LaterCleanLoadReportsNothing) {
    OstrelInstanceObject object(itemId(1));
    MemoryBlock bad;
    bad.addChild("PLUG").addChild("EMOB").appendI4(emobTag);
    ASSERT_NE(loadInto(object, bad), nullptr);
    EXPECT_EQ(loadInto(object, listFile(1604, 1, 1)), nullptr);
}

} // namespace
} // namespace varnix
