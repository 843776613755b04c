// An interrupted program removes the temporary files it has in flight and nothing else, and
// exits with 128 + the signal's number.
#include "refhost/formats/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace refhost {
namespace {

namespace fs = std::filesystem;

TEST(InterruptCleanupDeathTest, RemovesRememberedTemporariesOnlyAndExitsWith128PlusTheSignal) {
    const fs::path folder =
        fs::temp_directory_path() / ("varnix_interrupt_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const struct {
        int signal;
        // The expected codes are 128 + 2 for SIGINT and 128 + 15 for SIGTERM.
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path inFlight = folder / ".out.png.0123.tmp", renamed = folder / ".out2.tmp",
                       finished = folder / "out_0001.png";
        // EXPECT_EXIT runs this block in a child process, so the handler, the remembered names and
        // the exit do not touch the test's own process. The files are on disk, so the parent can
        // look at them afterwards. The number from rememberTemporary is what forgetTemporary
        // needs.
        EXPECT_EXIT(
            {
                removeTemporariesOnInterrupt();
                rememberTemporary(inFlight);
                std::ofstream(inFlight) << "half a frame";
                const int done = rememberTemporary(renamed);
                std::ofstream(renamed) << "a whole frame";
                fs::rename(renamed, finished);
                forgetTemporary(done);
                ::raise(c.signal);
            },
            ::testing::ExitedWithCode(c.exitCode), "interrupted; temporary files removed");
        EXPECT_FALSE(fs::exists(inFlight));
        EXPECT_TRUE(fs::exists(finished));
        // Both rounds use the same folder; a leftover from SIGINT could make the existence check
        // for SIGTERM pass wrongly.
        fs::remove(finished);
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace refhost
