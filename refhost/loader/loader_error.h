// Failures of loading a module or driving its servers, with a message that names the file and
// the server.
#pragma once

#include <stdexcept>
#include <string>

namespace refhost {

class LoaderError : public std::runtime_error {
public:
    explicit LoaderError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace refhost
