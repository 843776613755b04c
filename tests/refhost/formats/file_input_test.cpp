// Input files that are not files, or absurdly large ones, are refused before anything is read:
// nothing may block on a FIFO or read a device until memory runs out.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/formats/file_input.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FileInput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("varnix_input_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(FileInput, ReadsARegularFileWhole) {
    std::ofstream(folder_ / "s.lws", std::ios::binary) << "LWSC\n5\n";
    EXPECT_EQ(readInputFile(folder_ / "s.lws", 7, "scene file"), "LWSC\n5\n");
}

TEST_F(FileInput, RefusesWhatIsNoFileOrTooLargeWithoutReading) {
    ASSERT_EQ(::mkfifo((folder_ / "fifo.lws").c_str(), 0600), 0);
    std::ofstream(folder_ / "eight.lwo", std::ios::binary) << "12345678";
    const struct {
        fs::path path;
        std::uintmax_t limit;
        const char* reason;
    } cases[] = {
        {folder_ / "fifo.lws", 100, "is a FIFO, not a scene file"}, // would block for ever
        {"/dev/zero", 100, "is a character device, not a scene file"}, // would never end
        {folder_, 100, "is a folder, not a scene file"},
        {folder_ / "missing.lws", 100, "No such file or directory"},
        {folder_ / "eight.lwo", 7, "is 8 bytes; scene files are read up to 7 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            readInputFile(c.path, c.limit, "scene file");
            ADD_FAILURE() << "read";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), c.path.string());
            EXPECT_THAT(e.message(), HasSubstr(c.reason));
        }
    }
}

// The stated limits hold for the real readers: a sparse file of the limit plus one byte is
// refused at once (reading it would take the whole limit in memory).
TEST_F(FileInput, ScenesAndObjectsHaveTheirStatedLimits) {
    fs::create_directories(folder_ / "Scenes");
    const fs::path scene = folder_ / "Scenes" / "huge.lws";
    std::ofstream(scene).close();
    fs::resize_file(scene, kMaxSceneFileBytes + 1);
    EXPECT_THROW(
        {
            try {
                loadLws(scene);
            } catch (const FormatError& e) {
                EXPECT_THAT(e.message(), HasSubstr("scene files are read up to"));
                throw;
            }
        },
        FormatError);

    const fs::path object = folder_ / "huge.lwo";
    std::ofstream(object).close();
    fs::resize_file(object, kMaxObjectFileBytes + 1);
    std::ofstream(folder_ / "Scenes" / "s.lws") << "LWSC\n5\n\nLoadObjectLayer 1 10000000 huge.lwo\n";
    try {
        loadLws(folder_ / "Scenes" / "s.lws");
        ADD_FAILURE() << "loaded";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.place(), "line 4");
        EXPECT_THAT(e.message(), HasSubstr("object files are read up to"));
    }
}

} // namespace
} // namespace refhost
