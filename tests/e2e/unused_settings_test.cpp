// Settings stored as NaN or infinity are not used as they are: the tool warns once per setting
// when it loads the scene and shows the values the module uses, and those are exactly what it
// uses: a scene holding them instead gives the same instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(UnusedSettings, WarnOncePerSettingAndShowTheValuesInUse) {
    ScratchFolder scratch;
    std::filesystem::copy(kTestData, scratch.path(), std::filesystem::copy_options::recursive);
    const std::string original = readFile(scratch / "scenes/varnix_settings.lws");
    // Entry 1: density; entry 2: maximum rotation and maximum scale.
    const auto damage = [&](const char* density, const char* rotation, const char* scale) {
        std::string text = replaced(original, "    0.5\n    \"dens\"",
                                    std::string("    ") + density + "\n    \"dens\"");
        text = replaced(text, "    6\n    0 0 0\n", std::string("    6\n    ") + rotation + "\n");
        return replaced(text, "    1.5 1 1\n", std::string("    ") + scale + "\n");
    };
    const std::filesystem::path stored = scratch / "scenes/stored.lws";
    const std::filesystem::path inUse = scratch / "scenes/in_use.lws";
    writeFile(stored, damage("nan", "-inf 0 0", "inf 1 nan"));
    writeFile(inUse, damage("0", "0 0 0", "1 1 1"));

    const ToolRun info = runTool({"info", stored.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::string where =
        "warning: " + stored.string() +
        ": item \"Spawner\" (0x10000001): plug-in CustomObjHandler \"Varnix\": object to clone ";
    for (const std::string& warning :
         {where + "1: Density is nan %; 0 % is used instead\n",
          where + "2: Maximum Rotation is -inf deg, 0 deg, 0 deg; 0 deg, 0 deg, 0 deg is used "
                  "instead\n",
          where + "2: Maximum Scale is inf %, 100 %, nan %; 100 %, 100 %, 100 % is used "
                  "instead\n"})
        EXPECT_EQ(count(info.err, warning), 1u) << warning << "\nin\n" << info.err;
    EXPECT_EQ(count(info.err, "warning: "), 3u);
    // The settings shown are those in use; the stored values are named after them.
    const auto settings = [](const std::string& text, const std::string& end) {
        const std::size_t from = text.find("Emitter Type:");
        return text.substr(from, text.find(end, from) - from);
    };
    const std::string shown = settings(info.out, "      Not used as stored");
    EXPECT_THAT(shown, Not(HasSubstr("nan")));
    EXPECT_THAT(shown, Not(HasSubstr("inf")));
    EXPECT_THAT(info.out, HasSubstr("Not used as stored (the values above are those in use):\n"
                                    "        object to clone 1: Density is nan %"));

    // They are what the module uses: the scene that stores them gives the same settings and the
    // same instances, without a warning.
    const ToolRun clean = runTool({"info", inUse.string()});
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(shown, settings(clean.out, "    CustomObjHandler \"Varnix\" (disabled)"));
    const ToolRun nodes = runTool({"nodes", stored.string()});
    EXPECT_EQ(nodes.exitCode, 0) << nodes.err;
    EXPECT_THAT(nodes.err, HasSubstr("Density is nan %"));
    EXPECT_EQ(nodes.out, runTool({"nodes", inUse.string()}).out);
}

} // namespace
} // namespace refhost::e2e
