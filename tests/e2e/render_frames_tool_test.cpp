// `varnix render` over frame lists: the numbered names, frames near the integer limit, frames
// left alone when their file exists, and the plain progress lines a farm's log reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kParticles = (kExamples / "particles.lws").string();

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

ToolRun renderFrames(const std::string& frames, const fs::path& pattern,
                     std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"render",    kParticles, "--frames",  frames,
                                          "--size",    "24x18",    "--samples", "1",
                                          "--threads", "2",        "-o",        pattern.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runTool(arguments);
}

TEST(RenderFrames, AListAndAHashPatternNameEveryFrame) {
    ScratchFolder scratch;
    const ToolRun run = renderFrames("3,10-14:2,1", scratch / "sh010_####.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(scratch.path()),
              (std::set<std::string>{"sh010_0001.png", "sh010_0003.png", "sh010_0010.png",
                                     "sh010_0012.png", "sh010_0014.png"}));
}

// The frame loop counts its frames: a range that ends at the largest frame number stops there
// (it used to step past it, wrap around and fill memory).
TEST(RenderFrames, ARangeEndingAtTheLargestFrameRendersItsFrames) {
    ScratchFolder scratch;
    const ToolRun run = renderFrames("2147483645-2147483647", scratch / "f.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(filesIn(scratch.path()),
              (std::set<std::string>{"f_2147483645.png", "f_2147483646.png", "f_2147483647.png"}));
}

TEST(RenderFrames, AListTooLongOrOutOfRangeIsRefusedBeforeAnythingIsWritten) {
    ScratchFolder scratch;
    for (const char* frames : {"1-2147483647", "0-2147483648", "5-1", "1-4:0", "1,,2"}) {
        const ToolRun run = renderFrames(frames, scratch / "f.png");
        EXPECT_NE(run.exitCode, 0) << frames;
        EXPECT_THAT(run.err, HasSubstr("--frames")) << frames;
    }
    const ToolRun twoRuns = renderFrames("1", scratch / "f_##_##.png");
    EXPECT_NE(twoRuns.exitCode, 0);
    EXPECT_THAT(twoRuns.err, HasSubstr("more than one run of #"));
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(RenderFrames, SkipExistingRendersOnlyTheMissingFrames) {
    ScratchFolder scratch;
    ASSERT_EQ(renderFrames("1-4", scratch / "f.png").exitCode, 0);
    const std::string kept = readFile(scratch / "f_0001.png");
    // Frame 1 stands for a file of an earlier run; frame 3 is missing.
    writeFile(scratch / "f_0001.png", "earlier");
    fs::remove(scratch / "f_0003.png");
    const ToolRun run = renderFrames("1-4", scratch / "f.png", {"--skip-existing"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, (scratch / "f_0003.png").string() + "\n");
    EXPECT_THAT(run.err, HasSubstr("skipped " + (scratch / "f_0001.png").string() + " (exists)"));
    EXPECT_EQ(readFile(scratch / "f_0001.png"), "earlier");
    EXPECT_EQ(readFile(scratch / "f_0003.png").substr(0, 8), kept.substr(0, 8));

    // Nothing missing: nothing rendered, and the scene is not even needed.
    const ToolRun none = runTool({"render", "/nonexistent/scene.lws", "--frames", "1-4", "-o",
                                  (scratch / "f.png").string(), "--skip-existing"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "");
}

// Standard error is a pipe here, as in a farm's log: plain lines, no carriage return, one at the
// frame's start, one at each pass, one when the file is in place.
TEST(RenderFrames, AFarmLogGetsPlainLines) {
    ScratchFolder scratch;
    const ToolRun run =
        runTool({"render", kParticles, "--frames", "12", "--size", "24x18", "--samples", "3",
                 "--threads", "2", "-o", (scratch / "sh_####.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("\r")));
    EXPECT_THAT(run.err, HasSubstr("frame 12 (1 of 1) started\n"));
    for (const char* pass :
         {"frame 12 pass 1/3 0% elapsed ", "frame 12 pass 2/3 ", "frame 12 pass 3/3 "})
        EXPECT_THAT(run.err, HasSubstr(pass));
    EXPECT_THAT(run.err, HasSubstr(" remaining "));
    EXPECT_THAT(run.err, HasSubstr("saved " + (scratch / "sh_0012.png").string() + " ("));
    EXPECT_THAT(run.err, HasSubstr(" M rays/s)\n"));
}

} // namespace
} // namespace refhost::e2e
