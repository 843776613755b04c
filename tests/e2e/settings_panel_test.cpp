// The instancer's settings panel, opened in a host session from the built module and worked as a
// user works it: what its controls show, what edits store, and what the host hears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "refhost/formats/lws_reader.h"
#include "refhost/panels/panel_host.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/session/instancer_panel_session.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/session_error.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

// Drives the instancer's panel in a session and compares three things: the text its controls show,
// the settings decoded from the plugin's saved text, and the update requests the host records. The
// fixture's open() writes a scene from the given entries, loads it, attaches the instances and
// then opens the panel on the item "grid"; tests read, set or press controls by label or id. The
// ids number the objects in the order open() lists them, so the two must change together. The
// panel has to go before the session it refers to, which fixes the order of teardown.
constexpr ItemId kBall = 0x10000000;
constexpr ItemId kRock = 0x10000001;
constexpr ItemId kGrid = 0x10000002; // the instancer

// Both maps go on the first layer with one value per point, keyed by point index. Entries refer to
// them by name, so renaming one here breaks the expected popup lists.
ObjectMesh gridWithWeights() {
    ObjectMesh grid = gridMesh(3, 3, 1.0);
    MeshLayer& layer = grid.layers.front();
    for (const char* name : {"Density", "Height"}) {
        VertexMap& map = layer.vertexMap(LWID_('W', 'G', 'H', 'T'), name, 1);
        for (std::uint32_t p = 0; p < layer.points.size(); ++p) map.pointValues[p] = {0.5f};
    }
    return grid;
}

InstancerEntry entryOf(ItemId object) {
    InstancerEntry entry;
    entry.object = object;
    return entry;
}

// A scene of ball, rock and an instancer on grid (weight maps "Density" and "Height"), its
// session and the instancer's panel.
class SettingsPanel : public ::testing::Test {
protected:
    // The entries pass through a scene file on disk instead of being handed to the panel. A test
    // that calls this twice must run TearDown() in between: assigning session_ destroys the old
    // session while panel_ would still refer to it.
    void open(const std::vector<InstancerEntry>& entries) {
        InstancerSettings settings;
        settings.entries = entries;
        scene_ = writeInstancerScene(folder_,
                                     {{"ball.lwo", unitCube(0.2)}, {"rock.lwo", unitCube(0.3)},
                                      {"grid.lwo", gridWithWeights()}},
                                     "", kGrid, settings);
        session_ = std::make_unique<HostSession>(loadScene(scene_, moduleOptions()),
                                                 scene_.string(), moduleOptions());
        session_->attachInstances();
        panel_ = std::make_unique<InstancerPanel>(*session_, "grid");
    }
    void TearDown() override {
        panel_.reset(); // the panel goes before the module's instances
        session_.reset();
    }

    // EXPECT_NE records a failure but lets the function go on, so a missing label has to return an
    // empty text instead of reaching control->id through a null pointer.
    std::string shown(const std::string& label) {
        const XPanelControl* control = panel_->main().find(label);
        EXPECT_NE(control, nullptr) << label;
        return control ? panel_->main().state(control->id).valueText : std::string();
    }
    // The summary lines have empty labels and cannot be told apart by name, so they are read by
    // control id.
    std::string line(unsigned int id) { return panel_->main().state(id).valueText; }
    // Decodes what the plugin would save at this moment, so a test sees stored values and not the
    // panel's text. Relies on the instancer being the session's first plugin.
    InstancerSettings saved() {
        return decodeInstancerSettings(session_->savedText(session_->plugins().front()));
    }

    ScratchFolder folder_;
    std::filesystem::path scene_;
    std::unique_ptr<HostSession> session_;
    std::unique_ptr<InstancerPanel> panel_;
};

TEST_F(SettingsPanel, MainPanelShowsEveryControlInOrderWithItsValue) {
    InstancerEntry entry = entryOf(kRock);
    entry.density = 0.5;
    entry.densityMap = "Height";
    open({entry});
    struct Row {
        const char* label;
        const char* cls;
        const char* value;
    };
    // The order is part of the expectation. Each \xB0 is one byte, the Latin-1 degree sign, so a
    // UTF-8 degree sign typed in its place would not compare equal. The unlabelled rows are the
    // summary lines; the third of each trio is empty because this entry has no per-frame
    // orientation, target or scale map to report.
    const std::vector<Row> expected{
        {"Random Seed", "integer", "0"},
        {"Emitter Type", "iPopChoice", "Points"},
        {"Preview Type", "iPopChoice", "None"},
        {"Add Object", "vButton", ""},
        {"Remove Object", "vButton", ""},
        {"Edit Object", "iPopChoice", "1 of 1 : rock"},
        {"Object to Clone", "iPopChoice", "rock"},
        {"Density", "percent", "50.0%"},
        {"Density Map", "iPopChoice", "Height"},
        {"Apply Transform", "iPopChoice", "After Base Transform"},
        {"Rotation", "iPopChoice", "Random"},
        {"", "sInfo", "min 0.0\xB0 0.0\xB0 0.0\xB0"},
        {"", "sInfo", "max 0.0\xB0 0.0\xB0 0.0\xB0"},
        {"", "sInfo", ""},
        {"Edit Rotation Settings", "vButton", ""},
        {"Scaling", "iPopChoice", "Random Size"},
        {"", "sInfo", "min 100.0%"},
        {"", "sInfo", "max 100.0%"},
        {"", "sInfo", ""},
        {"Edit Scaling Settings", "vButton", ""},
        {"Just Cast Shadows", "iBoolean", "off"},
        {"About Varnix", "vButton", ""},
    };
    const std::vector<XPanelControlState> controls = panel_->main().controls();
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].label, expected[i].label);
        EXPECT_EQ(controls[i].controlClass, expected[i].cls);
        EXPECT_EQ(controls[i].valueText, expected[i].value);
    }
    // Four groups; the popups list the scene.
    std::vector<std::string> separated;
    // A separator follows the last control of its group, so three of them split the 22 controls
    // into groups of 3, 3, 14 and 2.
    for (const XPanelControlState& c : controls)
        if (c.separatorAfter) separated.push_back(c.label);
    EXPECT_EQ(separated, (std::vector<std::string>{"Preview Type", "Edit Object",
                                                   "Edit Scaling Settings"}));
    EXPECT_EQ(panel_->main().state(0x8007).choices,
              (std::vector<std::string>{"ball", "rock", "grid"}));
    EXPECT_EQ(panel_->main().state(0x8009).choices,
              (std::vector<std::string>{"(none)", "Density", "Height"}));
}

TEST_F(SettingsPanel, RemoveObjectKeepsTheOnlyEntry) {
    open({entryOf(kRock)});
    const InstancerSettings before = saved();
    panel_->press("Remove Object");
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(shown("Edit Object"), "1 of 1 : rock");
}

TEST_F(SettingsPanel, AddObjectCopiesTheEditedEntryAfterItAndEditsTheCopy) {
    InstancerEntry first = entryOf(kRock);
    first.density = 0.25;
    open({first, entryOf(kBall), entryOf(kGrid)});
    const int refreshes = panel_->main().view().refreshCount();
    panel_->press("Add Object");
    const InstancerSettings after = saved();
    // The copy goes in at index 1, so the ball moves from 1 to 2 and the grid from 2 to 3. The
    // panel counts from 1 and therefore shows the copy as "2 of 4".
    ASSERT_EQ(after.entries.size(), 4u);
    EXPECT_EQ(after.entries[1], after.entries[0]);
    EXPECT_EQ(after.entries[2].object, kBall);
    EXPECT_EQ(shown("Edit Object"), "2 of 4 : rock");
    EXPECT_GT(panel_->main().view().refreshCount(), refreshes);
    EXPECT_EQ(panel_->main().state(0x8006).choices,
              (std::vector<std::string>{"1 of 4 : rock", "2 of 4 : rock", "3 of 4 : ball",
                                        "4 of 4 : grid"}));
}

TEST_F(SettingsPanel, AnEntryWhoseObjectIsGoneShowsTheFirstObject) {
    // The scene's objects have the ids 0x10000000 to 0x10000002, so this one names none of them,
    // and both popups fall back to the first object.
    open({entryOf(0x10000009)});
    EXPECT_EQ(shown("Object to Clone"), "ball");
    EXPECT_EQ(shown("Edit Object"), "1 of 1 : ball");
}

TEST_F(SettingsPanel, WeightMapsByNameWithNoneForEmptyAndMissingNames) {
    InstancerEntry entry = entryOf(kBall);
    // A stored name with no matching map on the grid shows as "(none)", the same text that stands
    // for an empty name.
    entry.densityMap = "Gone";
    open({entry});
    EXPECT_EQ(shown("Density Map"), "(none)");
    panel_->set("Density Map", "Density");
    EXPECT_EQ(saved().entries[0].densityMap, "Density");
    panel_->set("Density Map", "(none)");
    EXPECT_EQ(saved().entries[0].densityMap, "");
    EXPECT_EQ(shown("Density Map"), "(none)");
}

TEST_F(SettingsPanel, EditsStoreTheirValuesAndEachAsksForAnInstanceUpdate) {
    open({entryOf(kBall), entryOf(kRock)});
    struct Edit {
        const char* label;
        const char* text;
        const char* shownAfter;
    };
    // The order matters: "Edit Object" switches to the second entry, so the rows after it change
    // that entry, while the seed, emitter and preview above it belong to the whole instancer. A
    // choice can be given by number, as "2" is here, and "bounding box" is matched in spite of its
    // lower case.
    const std::vector<Edit> edits{
        {"Random Seed", "7", "7"},
        {"Emitter Type", "Polygons", "Polygons"},
        {"Preview Type", "bounding box", "Bounding Box"},
        {"Edit Object", "2", "2 of 2 : rock"},
        {"Object to Clone", "grid", "grid"},
        {"Density", "12.5%", "12.5%"},
        {"Apply Transform", "Replace Base Transform", "Replace Base Transform"},
        {"Rotation", "Point At", "Point At"},
        {"Scaling", "Random Scale", "Random Scale"},
        {"Just Cast Shadows", "on", "on"},
    };
    const LWInstance instance = session_->plugins().front().instance.get();
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.label);
        // Cleared for each edit so that the single request expected below can only come from that
        // edit. Merely switching to another entry has to ask for an update too.
        session_->updates().clear();
        panel_->set(e.label, e.text);
        EXPECT_EQ(shown(e.label), e.shownAfter);
        const std::vector<InstanceUpdateRequest> updates = session_->updates().requests();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].serverClass, "CustomObjHandler");
        EXPECT_EQ(updates[0].instance, instance);
    }
    const InstancerSettings s = saved();
    EXPECT_EQ(s.seed, 7);
    EXPECT_EQ(s.emitterType, 1);
    EXPECT_EQ(s.previewType, 2);
    EXPECT_EQ(s.entries[0].object, kBall); // the second entry was edited
    EXPECT_EQ(s.entries[1].object, kGrid);
    EXPECT_EQ(s.entries[1].density, 0.125);
    EXPECT_EQ(s.entries[1].applyTransform, 2);
    EXPECT_EQ(s.entries[1].rotationType, 2);
    EXPECT_EQ(s.entries[1].scaleType, 0);
}

TEST_F(SettingsPanel, SummaryLinesFollowTheEditedEntry) {
    InstancerEntry aiming = entryOf(kBall);
    aiming.rotationType = 2;
    aiming.orientation = 1;
    aiming.target = kRock;
    // Angles are stored in radians and shown in degrees: pi / 2 becomes 90.0 and -pi becomes
    // -180.0.
    aiming.rotationMax = {3.141592653589793 / 2, 0.0, -3.141592653589793};
    aiming.scaleMin = {0.5, 0.7, 0.8};
    aiming.scaleMax = {2.0, 1.0, 1.0};
    aiming.scaleMap = "Height";
    // Same values, other types: with scaleType 0 the minimum shows all three numbers, 50.0% 70.0%
    // 80.0%, where the first entry shows just 50.0%. With rotationType 0 the target is still set
    // but drops out of the line, leaving "(per frame)".
    InstancerEntry scaled = aiming;
    scaled.scaleType = 0;
    scaled.rotationType = 0;
    open({aiming, scaled});
    EXPECT_EQ(line(0x800E), "max 90.0\xB0 0.0\xB0 -180.0\xB0");
    EXPECT_EQ(line(0x800F), "(per frame) target: rock");
    EXPECT_EQ(line(0x8017), "min 50.0%");
    EXPECT_EQ(line(0x8018), "max 200.0%");
    EXPECT_EQ(line(0x8019), "map: Height");
    panel_->set("Edit Object", "2 of 2 : ball");
    EXPECT_EQ(line(0x800F), "(per frame)");
    EXPECT_EQ(line(0x8017), "min 50.0% 70.0% 80.0%");
}

std::vector<std::string> labelsOf(const XPanelDriver& driver) {
    std::vector<std::string> labels;
    for (const XPanelControlState& c : driver.controls()) labels.push_back(c.label + "=" + c.valueText);
    return labels;
}

TEST_F(SettingsPanel, SubPanelLayoutsFollowTheRotationAndScalingTypes) {
    const std::vector<std::string> plain{"Minimum Rotation=0.0\xB0 0.0\xB0 0.0\xB0",
                                         "Maximum Rotation=0.0\xB0 0.0\xB0 0.0\xB0",
                                         "Rotation Step=0.0\xB0 0.0\xB0 0.0\xB0", "Orientation=Fixed"};
    std::vector<std::string> aiming = plain;
    aiming.push_back("Target Item=rock");
    // Each entry has a target, yet the row for it appears only with rotation types 2 and 3 among
    // those tried. Scale type 0 gives three numbers a row under "Scale" and type 1 a single one
    // under "Size", though scaleMin is {0.5, 1.0, 1.0} in both.
    const struct {
        int rotationType;
        std::vector<std::string> rotation;
        int scaleType;
        std::vector<std::string> scaling;
    } cases[] = {
        {0, plain, 0, {"Minimum Scale=50.0% 100.0% 100.0%", "Maximum Scale=100.0% 100.0% 100.0%", "Weight Map=Height"}},
        {2, aiming, 1, {"Minimum Size=50.0%", "Maximum Size=100.0%", "Weight Map=Height"}},
        {3, aiming, 1, {"Minimum Size=50.0%", "Maximum Size=100.0%", "Weight Map=Height"}},
        {6, plain, 1, {"Minimum Size=50.0%", "Maximum Size=100.0%", "Weight Map=Height"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotationType);
        InstancerEntry entry = entryOf(kBall);
        entry.rotationType = c.rotationType;
        entry.target = kRock;
        entry.scaleType = c.scaleType;
        entry.scaleMin = {0.5, 1.0, 1.0};
        entry.scaleMap = "Height";
        // Ends the previous case's panel before open() replaces the session. On the first pass
        // both pointers are empty and resetting them does nothing.
        TearDown();
        open({entry});
        XPanelDriver rotation = panel_->openSubPanel(InstancerSubPanel::Rotation);
        EXPECT_EQ(labelsOf(rotation), c.rotation);
        EXPECT_EQ(panel_->windowOf(rotation.view())->title(), "Varnix rotation settings");
        XPanelDriver scaling = panel_->openSubPanel(InstancerSubPanel::Scaling);
        EXPECT_EQ(labelsOf(scaling), c.scaling);
        EXPECT_EQ(panel_->windowOf(scaling.view())->openFlags(), 0x40); // no OK, no Cancel
    }
}

TEST_F(SettingsPanel, ChangesThatFixALayoutCloseItsSubPanel) {
    open({entryOf(kBall), entryOf(kRock)});
    // The edits build on one another: "Point At" goes to the first entry and stays there. "Edit
    // Object" comes last because it closes both sub-panels, which the window count after the loop
    // depends on.
    const struct {
        const char* label;
        const char* text;
        bool rotationStays, scalingStays;
    } cases[] = {
        {"Density", "50", true, true},
        {"Rotation", "Point At", false, true},
        {"Scaling", "Random Scale", true, false},
        {"Edit Object", "2", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The set() below may close these views, so afterwards the pointers serve only to ask the
        // host whether it still has a panel with that id.
        XPanelView* rotation = &panel_->openSubPanel(InstancerSubPanel::Rotation).view();
        XPanelView* scaling = &panel_->openSubPanel(InstancerSubPanel::Scaling).view();
        panel_->set(c.label, c.text);
        EXPECT_EQ(panel_->xpanels().find(XPanelHost::idOf(rotation)) != nullptr, c.rotationStays);
        EXPECT_EQ(panel_->xpanels().find(XPanelHost::idOf(scaling)) != nullptr, c.scalingStays);
    }
    // Closed sub-panels leave no window behind; the next press builds the new layout.
    EXPECT_EQ(session_->host().panels().panels().size(), 0u);
    // Entry 2 was not given "Point At", so its layout has four rows. Entry 1 was, so after
    // switching back the target row makes five.
    EXPECT_EQ(panel_->openSubPanel(InstancerSubPanel::Rotation).controls().size(), 4u);
    panel_->set("Edit Object", "1");
    EXPECT_EQ(panel_->openSubPanel(InstancerSubPanel::Rotation).controls().size(), 5u);
}

TEST_F(SettingsPanel, SubPanelEditsRefreshTheMainSummaries) {
    open({entryOf(kBall)});
    const int refreshes = panel_->main().view().refreshCount();
    session_->updates().clear();
    panel_->set("Maximum Rotation", "0,90,0");
    panel_->set("Maximum Size", "250%");
    EXPECT_EQ(panel_->main().view().refreshCount(), refreshes + 2);
    EXPECT_EQ(std::get<std::string>(panel_->main().view().shown().at(0x800E)),
              "max 0.0\xB0 90.0\xB0 0.0\xB0");
    EXPECT_EQ(std::get<std::string>(panel_->main().view().shown().at(0x8018)), "max 250.0%");
    EXPECT_EQ(session_->updates().requests().size(), 2u);
    // A size is one number, so 250% goes to the first component as 2.5 while the other two keep
    // 1.0.
    EXPECT_EQ(saved().entries[0].scaleMax, (Triple{2.5, 1.0, 1.0}));
}

TEST_F(SettingsPanel, ClosingTheMainPanelClosesTheSubPanels) {
    open({entryOf(kBall)});
    panel_->openSubPanel(InstancerSubPanel::Rotation);
    panel_->openSubPanel(InstancerSubPanel::Scaling);
    EXPECT_EQ(panel_->xpanels().panels().size(), 3u);
    panel_.reset();
    EXPECT_EQ(session_->host().panels().panels().size(), 0u);
}

TEST_F(SettingsPanel, AboutShowsTheVersion) {
    open({entryOf(kBall)});
    session_->messages().clear();
    panel_->press("About Varnix");
    const std::vector<CapturedMessage> messages = session_->messages().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Info);
    EXPECT_EQ(messages[0].line1, "Varnix v1.7.1");
    EXPECT_FALSE(messages[0].hasLine2);
}

TEST_F(SettingsPanel, BadValuesAreRefusedNamingTheControlAndNothingChanges) {
    open({entryOf(kBall)});
    const InstancerSettings before = saved();
    struct Bad {
        const char* label;
        const char* text;
        const char* message;
    };
    // Each message is a part that must appear, not the full text. Values that read as numbers but
    // are not finite get a different refusal from "lots". "Random Size" is a choice of the Scaling
    // popup and not a label, so it is refused as an unknown control.
    const std::vector<Bad> cases{
        {"Density", "500%", "\"Density\": \"500%\" is out of range: from 0% to 100%"},
        {"Density", "-1", "from 0% to 100%"},
        {"Density", "nan", "\"nan\" is not a finite number"},
        {"Density", "inf%", "is not a finite number"},
        {"Density", "lots", "\"lots\" is not a number"},
        {"Random Seed", "-1", "\"Random Seed\": \"-1\" is out of range: from 0 to 65534"},
        {"Random Seed", "1.5", "is not a whole number"},
        {"Rotation", "Sideways", "no choice \"Sideways\"; the choices are: \"Random\""},
        {"Object to Clone", "cone", "the choices are: \"ball\", \"rock\", \"grid\""},
        {"Just Cast Shadows", "maybe", "is not on or off"},
        {"Add Object", "1", "is a button"},
        {"Random Size", "1", "has no control \"Random Size\"; the controls are: \"Random Seed\""},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(std::string(c.label) + "=" + c.text);
        try {
            panel_->set(c.label, c.text);
            ADD_FAILURE() << "accepted";
        } catch (const XPanelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("item \"grid\""), std::string::npos) << e.what();
        }
    }
    // Checked once after all the cases, so an edit that stored a value before throwing shows up
    // here.
    EXPECT_EQ(saved(), before);
}

TEST_F(SettingsPanel, AnItemWithoutAnInstancerHasNoPanel) {
    open({entryOf(kBall)});
    try {
        // The rock is an object of the scene, but open() puts the instancer on the grid, so the
        // constructor itself has to throw.
        InstancerPanel other(*session_, "rock");
        ADD_FAILURE() << "opened";
    } catch (const SessionError& e) {
        EXPECT_NE(std::string(e.what()).find("item \"rock\" carries no Varnix instancer"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace refhost::e2e
