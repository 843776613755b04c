// `varnix farm` on a real Slurm cluster (scripts/run-farm-tests.sh starts one and stops it): the
// frames a job array renders are the files a local render writes, a frame that fails is reported
// with its exit and its log while the others land, --skip-existing renders only what is missing,
// and interrupting --wait leaves no job behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kTool = VARNIX_TOOL_PATH;
const std::string kParticles = (fs::path(VARNIX_EXAMPLES) / "particles.lws").string();

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("varnix_farm_test_" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// A running varnix with its standard output and error going to files.
class Tool {
public:
    Tool(const std::vector<std::string>& arguments, const fs::path& folder)
        : out_(folder / "tool.out"), err_(folder / "tool.err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> all = {kTool.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Tool() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGTERM);
            wait();
        }
    }
    // The exit code, 128 + signal for a signal.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void signal(int s) const { ::kill(pid_, s); }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

struct Finished {
    int exitCode;
    std::string out, err;
};

Finished runTool(const std::vector<std::string>& arguments, const fs::path& folder) {
    Tool tool(arguments, folder);
    const int code = tool.wait();
    return {code, tool.out(), tool.err()};
}

std::vector<std::string> farmArguments(const std::string& frames, const fs::path& pattern,
                                       std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {
        "farm",      kParticles, "--frames",        frames, "--size", "48x36",
        "--samples", "2",        "--cpus-per-task", "1",    "-o",     pattern.string()};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::set<std::string> framesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".png")
            names.insert(e.path().filename().string());
    return names;
}

// The varnix jobs the cluster still holds, pending or running.
std::string jobsLeft() {
    FILE* p = ::popen("squeue --noheader --format=%i --name=varnix-particles", "r");
    std::string text;
    char buffer[256];
    while (p && std::fgets(buffer, sizeof buffer, p))
        text += buffer;
    if (p) ::pclose(p);
    return text;
}

class Farm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("SLURM_CONF"), nullptr)
            << "run through scripts/run-farm-tests.sh, which starts a cluster";
    }
    ScratchFolder scratch_;
};

TEST_F(Farm, FramesAreTheFilesALocalRenderWrites) {
    fs::create_directories(scratch_ / "farm");
    fs::create_directories(scratch_ / "local");
    const std::string frames = "1-90:13";
    const Finished farm =
        runTool(farmArguments(frames, scratch_ / "farm" / "p_####.png", {"--wait", "--chunk", "2"}),
                scratch_.path());
    ASSERT_EQ(farm.exitCode, 0) << farm.out << farm.err;
    const Finished local =
        runTool({"render", kParticles, "--frames", frames, "--size", "48x36", "--samples", "2",
                 "--threads", "3", "-o", (scratch_ / "local" / "p_####.png").string()},
                scratch_.path());
    ASSERT_EQ(local.exitCode, 0) << local.err;

    const std::set<std::string> names = framesIn(scratch_ / "local");
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(framesIn(scratch_ / "farm"), names);
    for (const std::string& name : names)
        EXPECT_EQ(readFile(scratch_ / "farm" / name), readFile(scratch_ / "local" / name)) << name;
    // One line per frame, with its node, seconds and exit, and the summary.
    EXPECT_THAT(farm.out, ::testing::ContainsRegex("frame 14 node node[1-3] [0-9.]+ s exit 0\n"));
    EXPECT_THAT(farm.out, HasSubstr("7 frames done, 0 failed, 0 skipped, wall "));
}

TEST_F(Farm, AFailedFrameIsReportedWithItsLogWhileTheOthersLand) {
    // Frame 3 cannot be written: a folder stands where its file would go.
    fs::create_directories(scratch_ / "p_0003.png");
    const Finished farm =
        runTool(farmArguments("1-5", scratch_ / "p_####.png", {"--wait"}), scratch_.path());
    EXPECT_EQ(farm.exitCode, 1) << farm.out << farm.err;
    EXPECT_EQ(framesIn(scratch_.path()),
              (std::set<std::string>{"p_0001.png", "p_0002.png", "p_0004.png", "p_0005.png"}));
    EXPECT_THAT(farm.out, HasSubstr("4 frames done, 1 failed"));
    // The failed frame names its exit and its log, and the log says what went wrong.
    const std::size_t line = farm.out.find("frame 3 node ");
    ASSERT_NE(line, std::string::npos) << farm.out;
    const std::string text = farm.out.substr(line, farm.out.find('\n', line) - line);
    EXPECT_THAT(text, HasSubstr(" exit 1 failed; log "));
    const fs::path log = text.substr(text.find("; log ") + 6);
    EXPECT_THAT(readFile(log), HasSubstr("p_0003.png"));
    EXPECT_THAT(farm.err, HasSubstr("--skip-existing"));
}

TEST_F(Farm, ATaskCancelledOnTheClusterIsReportedAsFailedWhileTheOthersLand) {
    // Six frames on three one-CPU nodes: the last task waits for the first three, long enough to
    // cancel it from outside, as an operator or a lost node would end it.
    Tool farm({"farm", kParticles, "--frames", "1-6", "--size", "320x240", "--cpus-per-task", "1",
               "-o", (scratch_ / "p_####.png").string(), "--wait"},
              scratch_.path());
    std::string job;
    for (int i = 0; i < 200 && job.empty(); ++i) {
        const std::string err = farm.err();
        const std::size_t at = err.find("submitted job ");
        if (at != std::string::npos) job = err.substr(at + 14, err.find(':', at) - at - 14);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_FALSE(job.empty()) << farm.err();
    ASSERT_EQ(std::system(("scancel " + job + "_5").c_str()), 0);
    EXPECT_EQ(farm.wait(), 1) << farm.out() << farm.err();
    EXPECT_THAT(farm.out(), HasSubstr("frame 6 failed: its task recorded no result"));
    EXPECT_THAT(farm.out(), HasSubstr("logs/task-5.log"));
    EXPECT_THAT(farm.out(), HasSubstr("5 frames done, 1 failed"));
    EXPECT_EQ(framesIn(scratch_.path()).size(), 5u);
}

TEST_F(Farm, SkipExistingAfterAPartialRunRendersOnlyWhatIsMissing) {
    const fs::path pattern = scratch_ / "p_####.png";
    ASSERT_EQ(runTool(farmArguments("1-6", pattern, {"--wait"}), scratch_.path()).exitCode, 0);
    fs::remove(scratch_ / "p_0002.png");
    fs::remove(scratch_ / "p_0005.png");
    const auto kept = fs::last_write_time(scratch_ / "p_0001.png");
    const Finished again =
        runTool(farmArguments("1-6", pattern, {"--wait", "--skip-existing"}), scratch_.path());
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_THAT(again.out, HasSubstr("2 frames done, 0 failed, 4 skipped"));
    EXPECT_THAT(again.out, HasSubstr("frame 2 node "));
    EXPECT_THAT(again.out, HasSubstr("frame 5 node "));
    EXPECT_THAT(again.out, ::testing::Not(HasSubstr("frame 1 node ")));
    EXPECT_EQ(fs::last_write_time(scratch_ / "p_0001.png"), kept);
    EXPECT_EQ(framesIn(scratch_.path()).size(), 6u);
}

TEST_F(Farm, InterruptingWaitCancelsTheJob) {
    // Frames large enough to be still running when the interrupt comes.
    Tool farm({"farm", kParticles, "--frames", "1-60", "--size", "320x240", "--cpus-per-task", "1",
               "-o", (scratch_ / "p_####.png").string(), "--wait"},
              scratch_.path());
    // Wait for the job to be there before interrupting.
    for (int i = 0; i < 100 && farm.err().find("submitted job") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    farm.signal(SIGINT);
    EXPECT_EQ(farm.wait(), 130) << farm.out() << farm.err();
    EXPECT_THAT(farm.err(), HasSubstr("cancelled"));
    EXPECT_EQ(jobsLeft(), "");
    // Whatever was finished stays whole; nothing half-written is left under a frame's name.
    for (const std::string& name : framesIn(scratch_.path()))
        EXPECT_EQ(readFile(scratch_ / name).substr(1, 3), "PNG") << name;
}

} // namespace
