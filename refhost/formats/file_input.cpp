#include "refhost/formats/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "refhost/formats/file_descriptor.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/out_of_memory.h"

namespace refhost {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
    throw FormatError(path.string(), "", what);
}

[[noreturn]] void failSystem(const std::filesystem::path& path, const std::string& what) {
    fail(path, what + ": " + std::system_category().message(errno));
}

const char* kindOfNode(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

std::string readInputFile(const std::filesystem::path& path, std::uintmax_t limit,
                          const char* kind) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for ever; the type is
    // checked on the open descriptor, so nothing can be swapped in between.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) failSystem(path, std::string("cannot open the ") + kind);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) failSystem(path, std::string("cannot read the ") + kind);
    if (!S_ISREG(info.st_mode))
        fail(path, std::string("is ") + kindOfNode(info.st_mode) + ", not a " + kind);
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > limit)
        fail(path, "the " + std::string(kind) + " is " + std::to_string(size) + " bytes; " +
                       kind + "s are read up to " + std::to_string(limit) + " bytes");

    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        fail(path, outOfMemoryMessage("the " + std::string(kind) + "'s contents", size));
    }
    std::size_t done = 0;
    for (;;) {
        // One byte past the size, to notice a file that grew since it was measured.
        char extra = 0;
        char* into = done < bytes.size() ? bytes.data() + done : &extra;
        const std::size_t room = done < bytes.size() ? bytes.size() - done : 1;
        const ssize_t got = ::read(fd.get(), into, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            failSystem(path, std::string("cannot read the ") + kind);
        }
        if (got == 0) break;
        if (into == &extra) fail(path, std::string("the ") + kind + " changed while it was read");
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done); // a file that shrank meanwhile is read as it is now
    return bytes;
}

} // namespace refhost
