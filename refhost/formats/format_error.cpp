#include "refhost/formats/format_error.h"

#include <utility>

namespace refhost {

namespace {

std::string joined(const std::string& file, const std::string& place, const std::string& message) {
    std::string s = file.empty() ? std::string("<memory>") : file;
    if (!place.empty()) s += ": " + place;
    return s + ": " + message;
}

} // namespace

FormatError::FormatError(std::string file, std::string place, std::string message)
    : std::runtime_error(joined(file, place, message)), file_(std::move(file)),
      place_(std::move(place)), message_(std::move(message)) {}

} // namespace refhost
