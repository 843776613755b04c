#include "refhost/formats/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

#include "refhost/formats/file_descriptor.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/interrupt_cleanup.h"

namespace refhost {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& path, const std::string& what, int error) {
    throw FormatError(path.string(), "", what + ": " + std::system_category().message(error));
}

void writeAll(int fd, const std::string& bytes, const fs::path& shown) {
    constexpr std::size_t kMaxChunk = std::size_t{1} << 30; // below every system's write limit
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, std::min(left, kMaxChunk));
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(shown, "cannot write", errno);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// FIFOs and character devices cannot be replaced without losing what they are.
void writeInPlace(const fs::path& path, const std::string& bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) fail(path, "cannot open for writing", errno);
    writeAll(fd.get(), bytes, path);
    if (const int error = fd.close()) fail(path, "cannot write", error);
}

// A name beside `target` that no one can have guessed in advance.
fs::path temporaryBeside(const fs::path& target) {
    static std::random_device device;
    static std::mt19937_64 draw((std::uint64_t{device()} << 32) ^ device() ^
                                static_cast<std::uint64_t>(::getpid()));
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(draw()));
    fs::path name = target.parent_path();
    if (name.empty()) name = ".";
    return name / ("." + target.filename().string() + suffix);
}

// A temporary file's name from just before the file is created: removed when this goes unless it
// was renamed into place, and meanwhile remembered so that an interrupt removes it too.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path)
        : path_(std::move(path)), ticket_(rememberTemporary(path_)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
        forgetTemporary(ticket_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& path() const { return path_; }
    // The name is no longer ours to remove: renamed into place, or never created by us.
    void disown() { path_.clear(); }

private:
    fs::path path_;
    int ticket_;
};

void replaceRegular(const fs::path& target, const std::string& bytes, const struct stat* old,
                    fs::perms ceiling = fs::perms::all) {
    const auto allowed = static_cast<mode_t>(ceiling) & 07777;
    constexpr int kAttempts = 16;
    int fd = -1;
    std::optional<TemporaryFile> temporary;
    for (int attempt = 0; fd < 0 && attempt < kAttempts; ++attempt) {
        temporary.emplace(temporaryBeside(target)); // remembered before it exists
        // O_EXCL: an existing name, a symbolic link included, is never opened.
        fd = ::open(temporary->path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666 & allowed);
        if (fd < 0) {
            const int error = errno;
            temporary->disown(); // someone else's file, or none
            if (error != EEXIST) fail(target, "cannot create a file in its folder", error);
        }
    }
    if (fd < 0) fail(target, "cannot create a file in its folder", EEXIST);
    FileDescriptor file(fd);
    if (old != nullptr) ::fchmod(file.get(), old->st_mode & allowed); // best effort, as editors do
    writeAll(file.get(), bytes, target);
    if (::fsync(file.get()) != 0 && errno != EINVAL) fail(target, "cannot write", errno);
    if (const int error = file.close()) fail(target, "cannot write", error);
    if (::rename(temporary->path().c_str(), target.c_str()) != 0)
        fail(target, "cannot replace the file", errno);
    temporary->disown();
}

} // namespace

void writeFileReplacingNoLinks(const fs::path& path, const std::string& bytes) {
    if (path.empty()) throw FormatError("\"\"", "", "no output file named (the path is empty)");
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) fail(path, "cannot write", errno);
        return replaceRegular(path, bytes, nullptr);
    }
    if (S_ISLNK(info.st_mode))
        throw FormatError(path.string(), "",
                          "is a symbolic link, which is not followed; not written");
    if (!S_ISREG(info.st_mode))
        throw FormatError(path.string(), "", "is not a regular file; not written");
    replaceRegular(path, bytes, &info); // rename(2) replaces the name, never a link's target
}

void writeFileReplacing(const fs::path& path, const std::string& bytes, fs::perms ceiling) {
    if (path.empty()) throw FormatError("\"\"", "", "no output file named (the path is empty)");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Nothing there yet (a dangling link is replaced like a missing file); anything else,
        // such as a missing folder, is the system's reason.
        if (errno != ENOENT) fail(path, "cannot write", errno);
        return replaceRegular(path, bytes, nullptr, ceiling);
    }
    if (S_ISREG(info.st_mode)) {
        std::error_code ec;
        const fs::path real = fs::canonical(path, ec); // through any symbolic links
        return replaceRegular(ec ? path : real, bytes, &info, ceiling);
    }
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) return writeInPlace(path, bytes);
    if (S_ISDIR(info.st_mode)) throw FormatError(path.string(), "", "is a folder, not a file");
    throw FormatError(path.string(), "",
                      "is neither a regular file, a FIFO nor a character device; not written");
}

} // namespace refhost
