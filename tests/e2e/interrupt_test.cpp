// Ctrl-C (SIGINT) or a farm's SIGTERM in the middle of a frame range: the tool removes its
// temporary files, keeps every frame it finished, and exits with 130 or 143.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image.h>

#include "tests/e2e/e2e_support.h"

extern char** environ;

namespace refhost::e2e {
namespace {

namespace fs = std::filesystem;

// Starts the tool with `arguments`, its output thrown away; answers its process id.
pid_t startTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{kTool.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return pid;
}

TEST(Interrupt, TemporariesGoFinishedFramesStayAndTheExitCodeSaysWhich) {
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ScratchFolder folder;
        // Far more frames than the test waits for: the signal always meets a render in progress.
        const pid_t pid = startTool({"render", (kExamples / "demo.lws").string(), "-o",
                                     (folder / "out.png").string(), "--frames", "1-100000",
                                     "--size", "64x48", "--samples", "1", "--threads", "2", "-q"});
        ASSERT_GT(pid, 0);
        const fs::path first = folder / "out_0001.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(first) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fs::exists(first));
        ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);

        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(stbi_info(first.string().c_str(), &w, &h, &n));
        EXPECT_EQ(w, 64);
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) << name;
            int fw = 0, fh = 0, fn = 0; // every frame there is whole
            EXPECT_TRUE(stbi_info(entry.path().string().c_str(), &fw, &fh, &fn)) << name;
        }
    }
}

} // namespace
} // namespace refhost::e2e
