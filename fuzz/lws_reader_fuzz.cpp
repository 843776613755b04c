// Feeds arbitrary text to the scene reader, with no object files available (every object path is
// missing). A scene it accepts must write and read back to the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"

namespace {

std::shared_ptr<refhost::ObjectMesh> noObjects(const std::string& path) {
    throw refhost::FormatError(path, "", "no such object file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    refhost::Scene scene;
    try {
        scene = refhost::readLws(text, "fuzz.lws", noObjects);
    } catch (const refhost::FormatError&) {
        return 0;
    }
    std::string written = refhost::writeLws(scene);
    refhost::Scene again = refhost::readLws(written, "written.lws", noObjects);
    if (refhost::writeLws(again) != written) std::abort();
    return 0;
}
