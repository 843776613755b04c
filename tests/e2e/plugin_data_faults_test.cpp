// Damaged instancer data in a scene file: a block without its "}" or a value out of its range must
// stop every command with the scene line named, never load as default settings (which `save` would
// then write for ever).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;

// The 1-based line of the first occurrence of `needle` in `text`.
std::size_t lineOf(const std::string& text, const std::string& needle) {
    const std::size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

struct Damage {
    const char* name;
    const char* find;    // text of varnix_settings.lws to change
    const char* replace; // what it becomes
    const char* marker;  // text of the damaged file on the line the message must name
    const char* reason;
};

class PluginDataFaults : public ::testing::TestWithParam<Damage> {};

TEST_P(PluginDataFaults, StopEveryCommandAtTheSceneLine) {
    const Damage& d = GetParam();
    ScratchFolder scratch;
    std::filesystem::copy(kTestData, scratch.path(), std::filesystem::copy_options::recursive);
    std::string text = readFile(scratch / "scenes/varnix_settings.lws");
    ASSERT_NE(text.find(d.find), std::string::npos);
    text.replace(text.find(d.find), std::string(d.find).size(), d.replace);
    const std::filesystem::path scene = scratch / "scenes/damaged.lws";
    writeFile(scene, text);
    const std::string line = "line " + std::to_string(lineOf(text, d.marker)) + ": ";

    const std::filesystem::path output = scratch / "scenes/out.lws";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", scene.string()}, {"nodes", scene.string()},
          {"save", scene.string(), "-o", output.string()}}) {
        SCOPED_TRACE(command[0]);
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("damaged.lws: item \"Spawner\""));
        EXPECT_THAT(run.err, HasSubstr(line + d.reason));
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PluginDataFaults,
    ::testing::Values(
        Damage{"EmobWithoutItsBrace", "    \"\"\n  }\n  { PREV", "    \"\"\n  { PREV", "{ EMOB",
               "block \"EMOB\" has no closing '}'"},
        Damage{"FloatOutOfRange", "    0.5\n    \"dens\"", "    1e39\n    \"dens\"", "1e39",
               "value \"1e39\" is out of the range of a 32-bit float"},
        Damage{"IntegerWithAFraction", "    268435456\n    2\n    2\n",
               "    268435456\n    2.5\n    2\n", "2.5", "value \"2.5\" is not an integer"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace refhost::e2e
