// Failures of a host session: loading the module, attaching, loading or saving a scene's plug-in
// instances. The message names the scene file, the item and the plug-in.
#pragma once

#include <stdexcept>
#include <string>

namespace refhost {

class SessionError : public std::runtime_error {
public:
    explicit SessionError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace refhost
