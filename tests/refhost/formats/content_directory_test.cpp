// The content directory confines what a scene can make the host open: object paths that climb
// out of it, by parent folders, "..", absolute paths or symbolic links, are refused with the reason
// named; `--content` chooses another directory.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/formats/content_directory.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/scene/mesh_factory.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// top/secret.lwo lies outside top/content, the content directory of top/content/Scenes/shot.lws.
class ContentConfinement : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = fs::temp_directory_path() /
               ("varnix_content_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(top_);
        fs::create_directories(content() / "Objects");
        fs::create_directories(content() / "Scenes");
        saveLwo2(unitCube(), content() / "Objects" / "cube.lwo");
        saveLwo2(unitCube(), top_ / "secret.lwo");
        fs::create_symlink(top_ / "secret.lwo", content() / "Objects" / "link.lwo");
    }
    void TearDown() override { fs::remove_all(top_); }

    fs::path content() const { return top_ / "content"; }
    fs::path scene(const std::string& objectPath) const {
        const fs::path p = content() / "Scenes" / "shot.lws";
        std::ofstream(p) << "LWSC\n5\n\nLoadObjectLayer 1 10000000 " << objectPath << "\n";
        return p;
    }

    fs::path top_;
};

TEST_F(ContentConfinement, PathsThatLeaveTheContentDirectoryAreRefused) {
    const struct {
        std::string path;
        std::string reason; // empty: the object loads
    } cases[] = {
        {"Objects/cube.lwo", ""},
        {(content() / "Objects" / "cube.lwo").string(), ""}, // absolute, inside
        {"D:/elsewhere/Objects/cube.lwo", "no object file named \"cube.lwo\""},
        {"secret.lwo", "no such object file in the content directory"}, // two folders up
        {"../secret.lwo", "may not leave the content directory"},
        {"Objects/../../secret.lwo", "may not leave the content directory"},
        {(top_ / "secret.lwo").string(), "an absolute path is read only inside the content"},
        {"Objects/link.lwo", "outside the content directory " + content().string() +
                                 " (through a symbolic link)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.reason.empty()) {
            EXPECT_NO_THROW(loadLws(scene(c.path)));
            continue;
        }
        try {
            loadLws(scene(c.path));
            ADD_FAILURE() << "loaded";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.place(), "line 4");
            EXPECT_THAT(e.message(), HasSubstr(c.reason));
        }
    }
}

TEST_F(ContentConfinement, AChosenContentDirectoryIsSearchedAlone) {
    const ContentDirectory chosen = ContentDirectory::at(top_);
    EXPECT_NO_THROW(loadLws(scene("secret.lwo"), chosen));
    EXPECT_NO_THROW(loadLws(scene("content/Objects/link.lwo"), chosen)); // the link stays inside
    EXPECT_THROW(loadLws(scene("Objects/cube.lwo"), chosen), FormatError);
    EXPECT_EQ(chosen.resolve("content/Objects/cube.lwo"),
              fs::canonical(content() / "Objects" / "cube.lwo"));
}

// The file system's root is never a content directory: not as the parent of a scene in a
// top-level folder, not for a scene at the root, not when chosen.
TEST(ContentRoot, TheRootIsNeverSearched) {
    const struct {
        const char* what;
        ContentDirectory content;
        const char* written;
        const char* reason;
    } cases[] = {
        {"scene in a top-level folder", ContentDirectory::forScene("/data/shot.lws"), "etc/passwd",
         "no such file in the content directory /data"},
        {"absolute path from a top-level folder", ContentDirectory::forScene("/data/shot.lws"),
         "/etc/passwd", "an absolute path is read only inside the content directory /data"},
        {"scene at the root", ContentDirectory::forScene("/shot.lws"), "etc/passwd",
         "the file system's root / is no content directory"},
        {"the root chosen", ContentDirectory::at("/"), "/etc/passwd",
         "the file system's root / is no content directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.content.find(c.written));
        try {
            c.content.resolve(c.written);
            ADD_FAILURE() << "found";
        } catch (const FormatError& e) {
            EXPECT_THAT(e.message(), HasSubstr(c.reason));
        }
    }
    EXPECT_EQ(ContentDirectory::forScene("/data/shot.lws").folders(),
              std::vector<fs::path>{"/data"});
}

} // namespace
} // namespace refhost
