// The tool given files a careless user or an attacker would give it: inputs that are no files,
// object paths that climb out of the content directory, outputs that are no regular files or have
// no name. Each ends at once with a message naming the file, or is written where it should be.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(UntrustedFiles, InputsThatAreNoFilesOrClimbOutAreRefused) {
    ScratchFolder scratch;
    const std::filesystem::path fifo = scratch / "fifo.lws";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(scratch / "content" / "Scenes");
    writeFile(scratch / "content" / "Scenes" / "climb.lws",
              "LWSC\n5\n\nLoadObjectLayer 1 10000001 etc/passwd\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"info", "/dev/zero"}, "/dev/zero: is a character device, not a scene file"},
        {{"nodes", fifo.string()}, "fifo.lws: is a FIFO, not a scene file"},
        {{"info", (scratch / "content" / "Scenes" / "climb.lws").string()},
         "climb.lws: line 4: cannot load object 'etc/passwd'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

TEST(UntrustedFiles, ContentOptionChoosesWhereObjectsAreFound) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "deep" / "Scenes");
    std::filesystem::copy(kTestData / "samples", scratch / "samples");
    const std::string scene = (scratch / "deep" / "Scenes" / "s.lws").string();
    writeFile(scene, "LWSC\n5\n\nLoadObjectLayer 1 10000000 samples/simple_cube.lwo\n\n"
                     "AddCamera 30000000\n");
    EXPECT_EQ(runTool({"info", scene}).exitCode, 1); // two folders up: outside by default
    const ToolRun run = runTool({"info", scene, "--content", scratch.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("simple_cube"));
    // The renderer loads the scene the same way.
    const std::vector<std::string> render = {
        "render",    scene, "-o", (scratch / "r.png").string(), "--size", "8x6",
        "--samples", "1",   "-q"};
    EXPECT_EQ(runTool(render).exitCode, 1);
    std::vector<std::string> withContent = render;
    withContent.insert(withContent.end(), {"--content", scratch.path().string()});
    const ToolRun rendered = runTool(withContent);
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
}

TEST(UntrustedFiles, OutputsThatAreNoRegularFilesAreWrittenInPlaceOrRefused) {
    const std::string scene = (kTestData / "scenes" / "varnix_settings.lws").string();
    const ToolRun toStdout = runTool({"save", scene, "-o", "/dev/stdout"});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_THAT(toStdout.out, StartsWith("LWSC\n"));

    ScratchFolder scratch;
    for (const auto& [arguments, message] :
         {std::pair{std::vector<std::string>{"save", scene, "-o", ""}, "output file name is empty"},
          {{"preview", scene, "-o", ""}, "output file name is empty"},
          {{"save", scene, "-o", scratch.path().string()}, "is a folder"},
          {{"save", scene, "-o", "/dev/full"}, "No space left on device"}}) {
        SCOPED_TRACE(arguments[0] + " -o " + arguments[3]);
        const ToolRun run = runTool(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_THAT(run.err, HasSubstr(message));
    }
}

} // namespace
} // namespace refhost::e2e
