// Whole-file output: what an attacker may plant beside the output or in its place, and what the
// system may refuse, must neither redirect the write nor destroy what is there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FileOutput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("varnix_output_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in the folder: nothing may be left beside the output.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
};

TEST_F(FileOutput, PlantedNamesBesideTheOutputAreNeverFollowed) {
    // The name the old helper wrote through: a link to a file the attacker wants overwritten.
    write(folder_ / "victim.txt", "precious");
    fs::create_symlink(folder_ / "victim.txt", folder_ / "o.lws.partial");
    writeFileReplacing(folder_ / "o.lws", "scene");
    EXPECT_EQ(read(folder_ / "victim.txt"), "precious");
    EXPECT_EQ(read(folder_ / "o.lws"), "scene");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "o.lws")));
    EXPECT_EQ(names(), (std::vector<std::string>{"o.lws", "o.lws.partial", "victim.txt"}));
}

TEST_F(FileOutput, ReplacesARegularFileKeepingItsPermissions) {
    write(folder_ / "o.lws", "old");
    fs::permissions(folder_ / "o.lws", fs::perms::owner_read | fs::perms::owner_write);
    writeFileReplacing(folder_ / "o.lws", "new");
    EXPECT_EQ(read(folder_ / "o.lws"), "new");
    EXPECT_EQ(fs::status(folder_ / "o.lws").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(names(), std::vector<std::string>{"o.lws"});
}

TEST_F(FileOutput, ALinkAsTheOutputStaysALinkToTheNewContent) {
    write(folder_ / "real.lws", "old");
    fs::create_symlink("real.lws", folder_ / "o.lws");
    writeFileReplacing(folder_ / "o.lws", "new");
    EXPECT_TRUE(fs::is_symlink(folder_ / "o.lws"));
    EXPECT_EQ(read(folder_ / "real.lws"), "new");
}

TEST_F(FileOutput, AFifoIsWrittenInPlaceNotReplaced) {
    const fs::path fifo = folder_ / "o.svg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader first, so that opening for writing does not wait; the data fits the pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    writeFileReplacing(fifo, "picture");
    char buf[16] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 7);
    ::close(reader);
    EXPECT_EQ(std::string(buf), "picture");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileOutput, FailuresGiveTheSystemsReasonAndLeaveNothing) {
    struct Case {
        fs::path path;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device"}, // a character device: written in place
        {folder_ / "missing" / "o.lws", "No such file or directory"},
        {folder_, "is a folder"},
        {"", "the path is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            writeFileReplacing(c.path, "data");
            ADD_FAILURE() << "written";
        } catch (const FormatError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    EXPECT_TRUE(names().empty());
}

} // namespace
} // namespace refhost
