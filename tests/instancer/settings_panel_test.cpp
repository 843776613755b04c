// The settings panel's value access and summary lines, on an instancer object made directly.
#include "instancer/ostrel_instance_object.h"
#include "instancer/panel_summaries.h"
#include "instancer/settings_panel.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace varnix {
namespace {

using test::FakeHost;
using test::itemId;

// The same int goes to ids inside and outside the settable range. Only the 0x8001 row expects
// LWXPRC_DFLT, the answer for a stored value; the rows for other ids expect LWXPRC_NONE.
TEST(SettingsPanelValues, SetterTakesTheSettingsIdsOnly) {
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(0x10000000));
    // The conversion to LWPPlugin* comes before the one to void*: a void pointer keeps no type,
    // and a base's address may differ from the object's own.
    void* instance = static_cast<LWPPlugin*>(&object);
    int seed = 99;
    const struct {
        unsigned int vid;
        int result;
    } cases[] = {
        {0x8000, LWXPRC_NONE}, {0x8001, LWXPRC_DFLT}, {0x8004, LWXPRC_NONE}, // a button
        {0x800D, LWXPRC_NONE},                                               // a summary line
        {0x8021, LWXPRC_NONE}, {0x9001, LWXPRC_NONE}, {0xFFFFFFFF, LWXPRC_NONE},
    };
    for (const auto& c : cases) {
        // A failure shows the id in decimal, so 0x8001 reads as 32769.
        SCOPED_TRACE(c.vid);
        EXPECT_EQ(setPanelValue(instance, c.vid, &seed), c.result);
    }
    // Every row passes the same 99, so this proves that a write happened; the results in the loop
    // tell which id made it.
    EXPECT_EQ(object.seed, 99);
    EXPECT_EQ(getPanelValue(instance, 0x8021), nullptr);
}

TEST(SettingsPanelValues, SetterRefusesNumbersThatAreNotFiniteAndChoicesBeyondTheirList) {
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(0x10000000));
    void* instance = static_cast<LWPPlugin*>(&object);
    double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the middle component is infinite, so a check of the first one alone would let the
    // triple through.
    double triple[3] = {0.0, std::numeric_limits<double>::infinity(), 0.0};
    int rotation = 7;
    int negative = -1;
    EXPECT_EQ(setPanelValue(instance, 0x8008, &nan), LWXPRC_NONE);
    EXPECT_EQ(setPanelValue(instance, 0x801B, triple), LWXPRC_NONE);
    EXPECT_EQ(setPanelValue(instance, 0x800C, &rotation), LWXPRC_NONE);
    EXPECT_EQ(setPanelValue(instance, 0x8006, &negative), LWXPRC_NONE);
    // Comparing the whole entry with a default one also catches a refused value that landed in
    // some other field.
    EXPECT_EQ(object.representatives[0], RepresentativeSettings{});
    double half = 0.5;
    // The pointer leads to a single double, so the setter must read just one here; reading a
    // triple would run past the variable.
    EXPECT_EQ(setPanelValue(instance, 0x801E, &half), LWXPRC_DFLT); // "Minimum Size": x only
    EXPECT_EQ(object.representatives[0].scaleMin, (SettingsVector{0.5, 1.0, 1.0}));
}

// The host's interface record keeps what it held when the panel cannot be built; the failure is
// shown and the activation still succeeds.
TEST(SettingsPanelActivation, AFailedBuildIsShownAndLeavesTheRecordAlone) {
    FakeHost host;
    host.fillSceneSlots();
    OstrelInstanceObject object(itemId(0x10000000));
    auto* messages = static_cast<LWMessageFuncs*>(FakeHost::global()(LWMESSAGEFUNCS_GLOBAL, 0));
    // Routes messages into the fake host's list, where the text is checked below.
    messageFunction = messages->info;
    hostServices.xpanelFuncs = nullptr;
    // A marker address that is only compared, never dereferenced by the test.
    auto* before = reinterpret_cast<LWXPanelID>(std::uintptr_t{0x1234});
    LWInterface record{static_cast<LWPPlugin*>(&object), before, nullptr, nullptr};
    EXPECT_EQ(activateSettingsPanel(LWINTERFACE_VERSION, FakeHost::global(), &record), AFUNC_OK);
    EXPECT_EQ(record.panel, before);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].second, "Couldn't get XPanel Functions");
    EXPECT_EQ(activateSettingsPanel(3, FakeHost::global(), &record), AFUNC_BADVERSION);
}

// Angles are held in radians and shown in degrees to one decimal: 0.1 * 180 / pi = 5.73, shown as
// 5.7.
TEST(SettingsPanelSummaries, LinesForEachRotationAndScalingKind) {
    RepresentativeSettings entry;
    entry.rotationMin = {0.0, -1.5707963267948966, 0.1};
    entry.rotationMax = {6.283185307179586, 0.0, 0.0};
    const struct {
        int rotationType;
        int orientation;
        const char* third;
    } rotations[] = {
        {0, 0, ""},
        {0, 1, "(per frame)"},
        {2, 0, "target: Lamp"},
        {3, 1, "(per frame) target: Lamp"},
        {6, 1, "(per frame)"},
    };
    for (const auto& r : rotations) {
        // Joins both fields into one number: type 3 with orientation 1 is traced as 31.
        SCOPED_TRACE(r.rotationType * 10 + r.orientation);
        entry.rotationType = r.rotationType;
        entry.orientation = r.orientation;
        // The name is passed for every row but shows only for types 2 and 3; "(per frame)" follows
        // orientation 1.
        const SummaryLines lines = rotationSummary(entry, "Lamp");
        EXPECT_EQ(lines[0], "min 0.0\xB0 -90.0\xB0 5.7\xB0");
        EXPECT_EQ(lines[1], "max 360.0\xB0 0.0\xB0 0.0\xB0");
        EXPECT_EQ(lines[2], r.third);
    }

    entry.scaleMin = {0.5, 0.25, 1.0};
    entry.scaleMax = {2.0, 1.0, 1.5};
    entry.scaleType = ScaleType::RandomSize;
    // RandomSize shows x alone: 0.5 gives 50.0% and 2.0 gives 200.0%, while y and z are left out.
    EXPECT_EQ(scalingSummary(entry), (SummaryLines{"min 50.0%", "max 200.0%", ""}));
    entry.scaleType = ScaleType::RandomScale;
    entry.scaleMap = "Bumps";
    EXPECT_EQ(scalingSummary(entry),
              (SummaryLines{"min 50.0% 25.0% 100.0%", "max 200.0% 100.0% 150.0%", "map: Bumps"}));
}

} // namespace
} // namespace varnix
