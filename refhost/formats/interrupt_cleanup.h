// Temporary files that must not outlive an interrupted program.
//
// Every output is written to a temporary file beside it and renamed into place (file_output.h).
// When SIGINT or SIGTERM ends the program between the two, the temporary would stay for good; so
// each one is remembered from just before it is created until it is renamed or removed, and the
// handler that removeTemporariesOnInterrupt() installs unlinks whatever is remembered at that
// moment. Outputs already renamed into place (finished frames) are never touched.
//
// The registry is a fixed table of paths with an atomic state per slot: the signal handler reads
// it with nothing but lock-free loads and unlink(2), both safe in a handler. Any thread may
// remember and forget.
#pragma once

#include <filesystem>

namespace refhost {

// How many temporaries can be in flight at once; one beyond them is still written, just not
// removed on interrupt.
inline constexpr int kMaxRememberedTemporaries = 64;

// Remembers `path` (call it before the file is created); answers the ticket for
// forgetTemporary, or -1 when the table is full or the path longer than the system allows.
int rememberTemporary(const std::filesystem::path& path);
// The file was renamed or removed; -1 is ignored.
void forgetTemporary(int ticket);

// Unlinks every remembered temporary. Async-signal-safe.
void removeRememberedTemporaries();

// Installs handlers for SIGINT and SIGTERM that remove the remembered temporaries, say so on
// standard error and end the program with 128 + the signal's number (130, 143), as shells report
// an interrupted command.
void removeTemporariesOnInterrupt();

} // namespace refhost
