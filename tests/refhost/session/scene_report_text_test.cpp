// The text form of a scene report, from a report made by hand: numbers read the same under a
// locale that writes decimal commas and groups digits.
#include <gtest/gtest.h>

#include <string>

#include "refhost/session/scene_report_text.h"
#include "tests/support/comma_locale.h"

namespace refhost {
namespace {

SceneReport reportWithFractions() {
    SceneReport report;
    report.file = "s.lws";
    report.framesPerSecond = 29.97;
    ItemReport& item = report.items.emplace_back();
    item.id = 0x10000000;
    item.type = "Null";
    item.name = "Spawner";
    item.motion.positions[0] = {"first", 1, 1 / 29.97, {1.5, -0.25, 1234567.0}};
    PluginReport& plugin = item.plugins.emplace_back();
    plugin.className = "CustomObjHandler";
    plugin.serverName = "Varnix";
    plugin.instancer.emplace();
    plugin.instancer->seed = 1234567;
    InstancerEntry& entry = plugin.instancer->entries.emplace_back();
    entry.density = 0.125;
    entry.scaleMin = {0.5, 1, 1};
    return report;
}

TEST(SceneReportText, NumbersIgnoreACommaLocale) {
    test::CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    const std::string text = formatSceneReportText(reportWithFractions());
    for (const char* expected :
         {"29.97 frames per second", "(0.0333667 s): (1.5, -0.25, 1.23457e+06)",
          "Random Seed: 1234567\n", "Density: 12.5 %", "Minimum Size: 50 %\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

} // namespace
} // namespace refhost
