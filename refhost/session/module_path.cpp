#include "refhost/session/module_path.h"

#include <cstdlib>

namespace refhost {

std::string resolveModulePath(const std::string& explicitPath, const std::string& builtDefault) {
    if (!explicitPath.empty()) return explicitPath;
    if (const char* fromEnvironment = std::getenv(kModuleEnvironmentVariable);
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return builtDefault;
}

} // namespace refhost
