// Reading a whole input file (a scene, an object) so that what is not a file cannot hang the
// reader or exhaust memory: only a regular file is read, and only up to a stated size, checked
// before anything is read. A FIFO, a device (/dev/zero) or a folder is refused at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace refhost {

// The largest files the host reads whole. A scene of 100,000 items is about 5 MB, an object of
// ten million points about 150 MB.
inline constexpr std::uintmax_t kMaxSceneFileBytes = std::uintmax_t{256} << 20; // 256 MiB
inline constexpr std::uintmax_t kMaxObjectFileBytes = std::uintmax_t{1} << 30;  // 1 GiB

// The bytes of `path`. `kind` names the file in messages ("scene file", "object file"). Throws
// FormatError naming `path` when it cannot be opened or read (with the system's reason), is not a
// regular file, is larger than `limit` bytes, or cannot be held in memory.
std::string readInputFile(const std::filesystem::path& path, std::uintmax_t limit,
                          const char* kind);

} // namespace refhost
