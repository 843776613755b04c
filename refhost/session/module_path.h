// Which module file a host session loads.
#pragma once

#include <string>

namespace refhost {

// The environment variable that names the module when no path is given on the command line.
inline constexpr const char* kModuleEnvironmentVariable = "VARNIX_MODULE";

// The first that is set and not empty: `explicitPath` (the tool's --module option), the
// VARNIX_MODULE environment variable, `builtDefault` (the module built beside the tool).
std::string resolveModulePath(const std::string& explicitPath, const std::string& builtDefault);

} // namespace refhost
