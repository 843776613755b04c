// Numbers spelled for text outputs (scene reports, pictures, node lists) the same under every
// locale: a decimal point, never a comma, no digit grouping (std::to_chars, which ignores the
// locale that printf and streams follow). Non-finite values are "nan", "inf" and "-inf".
#pragma once

#include <string>

namespace refhost {

// As printf's "%.<digits>g" in the C locale: `digits` significant digits (1 to 17), trailing zeros
// dropped, an exponent for very large or small values.
std::string formatSignificant(double value, int digits);
// As printf's "%.<decimals>f" in the C locale.
std::string formatFixed(double value, int decimals);

} // namespace refhost
