// A load that runs out of memory says what it was loading and how much it asked for, at the
// file's place, instead of a bare std::bad_alloc. Memory is made to run out by AllocationLimit.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_limit.h"
#include "refhost/formats/file_input.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_reader.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/scene/mesh_factory.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<ObjectMesh> noObjects(const std::string& path) {
    throw FormatError(path, "", "no such object file");
}

TEST(OutOfMemory, TheMessageNamesWhatWasLoadedAndTheBytesAskedFor) {
    const fs::path file =
        fs::temp_directory_path() / ("varnix_oom_" + std::to_string(::getpid()) + ".lwo");
    std::ofstream(file, std::ios::binary) << std::string(100000, 'x');

    const ObjectMesh grid = gridMesh(100, 100); // 10,000 points
    const std::vector<std::uint8_t> object = writeLwo2(grid);
    const std::string scene =
        "LWSC\n5\n\nAddNullObject 10000000 " + std::string(100000, 'n') + "\n";

    struct Case {
        const char* name;
        std::size_t limit;
        std::function<void()> load;
        std::string message;
    };
    const Case cases[] = {
        {"file", 32768, [&] { readInputFile(file, kMaxObjectFileBytes, "object file"); },
         file.string() + ": out of memory for the object file's contents: 100000 bytes asked for"},
        {"points", 32768, [&] { readLwo2(object, "grid.lwo"); },
         "grid.lwo: chunk PNTS, byte 62: out of memory for 10000 points: 120000 bytes asked for"},
        // The points fit; the polygon list outgrows the limit as it doubles.
        {"polygons", 131072, [&] { readLwo2(object, "grid.lwo"); },
         "grid.lwo: chunk POLS, byte 120094: out of memory reading the chunk's 98014 bytes"},
        {"statement", 32768, [&] { readLws(scene, "big.lws", noObjects); },
         "big.lws: line 4: out of memory reading the AddNullObject statement"},
    };
    for (const Case& c : cases) {
        try {
            const AllocationLimit limit(c.limit);
            c.load();
            ADD_FAILURE() << c.name << ": loaded with no allocation above " << c.limit << " bytes";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
    fs::remove(file);
}

} // namespace
} // namespace refhost
