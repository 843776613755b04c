#include "refhost/session/setting_text.h"

#include <numbers>

#include "refhost/formats/number_text.h"

namespace refhost {

std::string settingNumber(double value) {
    return formatSignificant(value == 0.0 ? 0.0 : value, 6); // no "-0"
}

std::string degreesText(double radians) {
    return settingNumber(radians * (180.0 / std::numbers::pi)) + " deg";
}

std::string percentText(double fraction) {
    return settingNumber(fraction * 100.0) + " %";
}

std::string tripleText(const Triple& values, std::string (*one)(double)) {
    return one(values[0]) + ", " + one(values[1]) + ", " + one(values[2]);
}

} // namespace refhost
