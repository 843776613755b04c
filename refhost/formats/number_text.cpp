#include "refhost/formats/number_text.h"

#include <charconv>
#include <cmath>

namespace refhost {

namespace {

std::string spelled(double value, std::chars_format format, int precision) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    // The longest fixed spelling of a double (1e308 with decimals) fits in 400 characters.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, format, precision);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

} // namespace

std::string formatSignificant(double value, int digits) {
    return spelled(value, std::chars_format::general, digits);
}

std::string formatFixed(double value, int decimals) {
    return spelled(value, std::chars_format::fixed, decimals);
}

} // namespace refhost
