// The operating system's part of loading a module: open a shared library, look up a symbol,
// close it. Nothing else in the reference host talks to the dynamic loader.
#pragma once

#include <string>

namespace refhost::os {

// Opens the shared library at `path` with every symbol resolved now and kept local to it.
// Returns null and sets `error` to the system's reason when it cannot be opened.
void* openSharedLibrary(const std::string& path, std::string& error);

// The address of the exported symbol `name`, or null when the library has none.
void* findSymbol(void* library, const char* name);

// Closes a library returned by openSharedLibrary; null is ignored.
void closeSharedLibrary(void* library);

} // namespace refhost::os
