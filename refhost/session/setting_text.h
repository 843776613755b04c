// How the panel shows an instancer's values, for the text report and the host's warnings alike:
// angles in degrees, fractions (density, scale) in percent, up to six significant digits, the same
// under any locale.
#pragma once

#include <string>

#include "refhost/session/instancer_settings.h"

namespace refhost {

// Up to 6 significant digits ("1", "0.25", "-2.37487"; "nan", "inf").
std::string settingNumber(double value);
std::string degreesText(double radians);  // "90 deg"
std::string percentText(double fraction); // "50 %"
// Three values, each spelled by `one`: "0 deg, 90 deg, 0 deg".
std::string tripleText(const Triple& values, std::string (*one)(double));

} // namespace refhost
