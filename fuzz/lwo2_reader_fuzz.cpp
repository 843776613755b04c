// Feeds arbitrary bytes to the object file reader. A file it accepts must write and read back to
// the same file again: anything else (a crash, a sanitizer report, an exception other than
// FormatError, an unstable round trip) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_reader.h"
#include "refhost/formats/lwo2_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    refhost::ObjectMesh mesh;
    try {
        mesh = refhost::readLwo2(std::span<const std::uint8_t>(data, size), "fuzz.lwo");
    } catch (const refhost::FormatError&) {
        return 0;
    }
    std::vector<std::uint8_t> written = refhost::writeLwo2(mesh);
    refhost::ObjectMesh again = refhost::readLwo2(written, "written.lwo");
    if (refhost::writeLwo2(again) != written) std::abort();
    return 0;
}
