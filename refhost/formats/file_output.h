// Writing a whole file so that a failure leaves nothing half-written: the data goes to a
// temporary file in the same folder, which then replaces the target in one rename.
#pragma once

#include <filesystem>
#include <string>

namespace refhost {

// Throws FormatError naming `path` when the temporary cannot be written or renamed.
void writeFileReplacing(const std::filesystem::path& path, const std::string& bytes);

} // namespace refhost
