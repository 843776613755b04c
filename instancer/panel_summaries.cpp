#include "instancer/panel_summaries.h"

#include <charconv>
#include <cmath>

namespace varnix {

namespace {

constexpr double degreesPerRadian = 57.29577951308232;
constexpr const char* degreeSign = "\xB0";

// One decimal, like "%.1f" in the "C" locale; "nan", "inf" and "-inf" for values that are not
// finite.
std::string oneDecimal(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return std::string(text, result.ptr);
}

std::string angleLine(const char* prefix, const SettingsVector& radians) {
    std::string line = prefix;
    for (double angle : radians) line += " " + oneDecimal(angle * degreesPerRadian) + degreeSign;
    return line;
}

std::string scaleLine(const char* prefix, const SettingsVector& fractions, bool xOnly) {
    std::string line = prefix;
    for (std::size_t axis = 0; axis < (xOnly ? 1u : 3u); ++axis)
        line += " " + oneDecimal(fractions[axis] * 100.0) + "%";
    return line;
}

bool pointsAtTarget(int rotationType) {
    return rotationType == RotationType::PointAt || rotationType == RotationType::PointAtHeading;
}

} // namespace

SummaryLines rotationSummary(const RepresentativeSettings& entry, const std::string& targetName) {
    const bool spinning = entry.orientation == Orientation::Spinning;
    std::string third;
    if (pointsAtTarget(entry.rotationType))
        third = (spinning ? "(per frame) target: " : "target: ") + targetName;
    else if (spinning)
        third = "(per frame)";
    return {angleLine("min", entry.rotationMin), angleLine("max", entry.rotationMax), third};
}

SummaryLines scalingSummary(const RepresentativeSettings& entry) {
    const bool xOnly = entry.scaleType != ScaleType::RandomScale;
    return {scaleLine("min", entry.scaleMin, xOnly), scaleLine("max", entry.scaleMax, xOnly),
            entry.scaleMap.empty() ? std::string() : "map: " + entry.scaleMap};
}

} // namespace varnix
