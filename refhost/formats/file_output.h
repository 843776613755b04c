// Writing a whole output file (scene, object, image, preview, panel) so that nothing is left
// half-written and nothing but the named output is ever touched.
//
// A regular file (or a name not yet taken) is replaced in one rename: the bytes go to a fresh
// temporary file created exclusively in the target's folder under a random name (an existing name,
// and so a planted symbolic link, is never opened), are flushed to the disk and then renamed over
// the target. A symbolic link as the target is followed, and its final file is replaced, so the
// link stays as it is. An existing target that is not a regular file is never replaced: a FIFO or
// a character device (a terminal, /dev/null, the pipe behind /dev/stdout) is written in place; a
// folder, a block device or a socket is refused.
#pragma once

#include <filesystem>
#include <string>

namespace refhost {

// Throws FormatError naming `path` on failure, with the operating system's reason ("No space left
// on device", "Read-only file system", "Permission denied"); an empty path is refused with a
// message of its own. On failure a replaced target keeps its old content and no temporary file is
// left behind. A replaced file keeps the permission bits of the file it replaces; a new one gets
// the usual 0666 less the process's umask. Either way no bit outside `ceiling` is set (a copy of
// a file gets no wider access than its source), from the moment the file exists.
void writeFileReplacing(const std::filesystem::path& path, const std::string& bytes,
                        std::filesystem::perms ceiling = std::filesystem::perms::all);

// The same for a file whose name a plug-in chose (a scratch file in the temporary folder): the
// name itself is replaced, a symbolic link there is refused rather than followed, and nothing but
// a regular file (or no file) is ever replaced.
void writeFileReplacingNoLinks(const std::filesystem::path& path, const std::string& bytes);

} // namespace refhost
