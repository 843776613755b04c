#include "refhost/formats/file_output.h"

#include <fstream>
#include <system_error>

#include "refhost/formats/format_error.h"

namespace refhost {

void writeFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temp = path;
    temp += ".partial";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) throw FormatError(path.string(), "", "cannot create " + temp.string());
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw FormatError(path.string(), "", "cannot write " + temp.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw FormatError(path.string(), "", "cannot replace the file: " + ec.message());
    }
}

} // namespace refhost
