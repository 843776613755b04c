#include "refhost/loader/shared_library.h"

#include <dlfcn.h>

namespace refhost::os {

void* openSharedLibrary(const std::string& path, std::string& error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown reason";
    }
    return library;
}

void* findSymbol(void* library, const char* name) {
    return dlsym(library, name);
}

void closeSharedLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

} // namespace refhost::os
