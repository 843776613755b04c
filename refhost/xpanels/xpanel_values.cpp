#include "refhost/xpanels/xpanel_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace refhost {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr const char* kDegreeSign = "\xB0";

enum class Unit { Plain, Percent, Degrees };

Unit unitOf(const XPanelControl& control) {
    const std::string& type = control.dataType.empty() ? control.controlClass : control.dataType;
    if (type == "percent" || type == "percent3") return Unit::Percent;
    if (type == "angle" || type == "angle3") return Unit::Degrees;
    return Unit::Plain;
}

// Stored value → shown value.
double shown(Unit unit, double value) {
    return unit == Unit::Percent ? value * 100.0 : unit == Unit::Degrees ? value * kDegreesPerRadian : value;
}
double stored(Unit unit, double value) {
    return unit == Unit::Percent ? value / 100.0 : unit == Unit::Degrees ? value / kDegreesPerRadian : value;
}

std::string fixed1(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (r.ec != std::errc()) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    return std::string(buffer, r.ptr);
}

std::string general(double value) {
    // Whole numbers in full ("100000000", not "1e+08"): range bounds are read by people.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("?");
}

std::string numberText(Unit unit, double value) {
    switch (unit) {
    case Unit::Percent: return fixed1(shown(unit, value)) + "%";
    case Unit::Degrees: return fixed1(shown(unit, value)) + kDegreeSign;
    case Unit::Plain: break;
    }
    return general(value);
}

std::string unitSuffix(Unit unit) {
    return unit == Unit::Percent ? "%" : unit == Unit::Degrees ? " degrees" : "";
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

[[noreturn]] void refuse(const XPanelControl& control, const std::string& reason) {
    throw XPanelError(quoted(control.label) + ": " + reason);
}

// One number as typed, in shown units; an optional unit sign after it ("%", "°", "deg").
double parseNumber(const XPanelControl& control, const std::string& typed) {
    std::string text = trimmed(typed);
    for (const char* suffix : {"%", "\xB0", "\xC2\xB0", "deg"}) {
        const std::string s = suffix;
        if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0) {
            text = trimmed(text.substr(0, text.size() - s.size()));
            break;
        }
    }
    if (text.empty()) refuse(control, "no number given");
    // strtod reads "nan" and "inf" too, so that they are refused as not finite, not as no number.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) refuse(control, quoted(typed) + " is not a number");
    if (!std::isfinite(value)) refuse(control, quoted(typed) + " is not a finite number");
    return value;
}

void checkRange(const XPanelControl& control, const std::string& typed, double value, Unit unit,
                const std::optional<XPanelRange>& range) {
    if (!range || (value >= range->minimum && value <= range->maximum)) return;
    refuse(control, quoted(typed) + " is out of range: from " + general(range->minimum) +
                        unitSuffix(unit) + " to " + general(range->maximum) + unitSuffix(unit));
}

XPanelValue parseChoice(const XPanelControl& control, const std::string& typed,
                        const std::vector<std::string>& choices) {
    const std::string text = trimmed(typed);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == text) return static_cast<int>(i);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (strcasecmp(choices[i].c_str(), text.c_str()) == 0) return static_cast<int>(i);
    int number = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && number >= 1 &&
        static_cast<std::size_t>(number) <= choices.size())
        return number - 1;
    std::string list;
    for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + quoted(choice);
    refuse(control, "no choice " + quoted(typed) + "; the choices are: " +
                        (list.empty() ? std::string("(none)") : list));
}

XPanelValue parseBoolean(const XPanelControl& control, const std::string& typed) {
    const std::string text = trimmed(typed);
    for (const char* yes : {"on", "true", "yes", "1"})
        if (strcasecmp(text.c_str(), yes) == 0) return 1;
    for (const char* no : {"off", "false", "no", "0"})
        if (strcasecmp(text.c_str(), no) == 0) return 0;
    refuse(control, quoted(typed) + " is not on or off (on, off, true, false, yes, no, 1, 0)");
}

XPanelValue parseInteger(const XPanelControl& control, const std::string& typed,
                         const std::optional<XPanelRange>& range) {
    const std::string text = trimmed(typed);
    long long number = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    if (r.ec == std::errc::result_out_of_range)
        refuse(control, quoted(typed) + " is out of range" +
                            (range ? ": from " + general(range->minimum) + " to " + general(range->maximum)
                                   : std::string()));
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        refuse(control, quoted(typed) + " is not a whole number");
    const std::optional<XPanelRange> bounds =
        range ? range : std::optional<XPanelRange>(XPanelRange{-2147483648.0, 2147483647.0});
    checkRange(control, typed, static_cast<double>(number), Unit::Plain, bounds);
    return static_cast<int>(number);
}

} // namespace

std::optional<XPanelRange> rangeOf(const XPanelControl& control,
                                   const std::optional<XPanelRange>& fallback) {
    if (control.hints.minimum && control.hints.maximum)
        return XPanelRange{static_cast<double>(*control.hints.minimum),
                           static_cast<double>(*control.hints.maximum)};
    return fallback;
}

std::string valueText(const XPanelControl& control, const XPanelValue& value,
                      const std::vector<std::string>& choices) {
    const Unit unit = unitOf(control);
    if (const int* i = std::get_if<int>(&value)) {
        if (control.controlClass == "iBoolean") return *i ? "on" : "off";
        if (control.isPopup() && *i >= 0 && static_cast<std::size_t>(*i) < choices.size())
            return choices[static_cast<std::size_t>(*i)];
        return std::to_string(*i);
    }
    if (const double* d = std::get_if<double>(&value)) return numberText(unit, *d);
    if (const XPanelTriple* t = std::get_if<XPanelTriple>(&value))
        return numberText(unit, (*t)[0]) + " " + numberText(unit, (*t)[1]) + " " +
               numberText(unit, (*t)[2]);
    if (const std::string* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

std::string typedText(const XPanelControl& control, const XPanelValue& value,
                      const std::vector<std::string>& choices) {
    const Unit unit = unitOf(control);
    const auto one = [&](double stored) {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, shown(unit, stored));
        const std::string digits = r.ec == std::errc() ? std::string(buffer, r.ptr) : "?";
        return unit == Unit::Percent ? digits + "%" : digits;
    };
    if (control.valueKind() == XPanelValueKind::Text) return {};
    if (std::holds_alternative<int>(value)) return valueText(control, value, choices);
    if (const double* d = std::get_if<double>(&value)) return one(*d);
    if (const XPanelTriple* t = std::get_if<XPanelTriple>(&value))
        return one((*t)[0]) + ", " + one((*t)[1]) + ", " + one((*t)[2]);
    return {};
}

XPanelValue parseValue(const XPanelControl& control, const std::string& text,
                       const std::vector<std::string>& choices,
                       const std::optional<XPanelRange>& range) {
    const Unit unit = unitOf(control);
    switch (control.valueKind()) {
    case XPanelValueKind::None:
        refuse(control, control.controlClass == "vButton" ? "is a button and holds no value"
                                                          : "holds no value");
    case XPanelValueKind::Text: refuse(control, "is read-only");
    case XPanelValueKind::Integer:
        if (control.isPopup()) return parseChoice(control, text, choices);
        if (control.controlClass == "iBoolean") return parseBoolean(control, text);
        return parseInteger(control, text, range);
    case XPanelValueKind::Number: {
        const double value = parseNumber(control, text);
        checkRange(control, text, value, unit, range);
        return stored(unit, value);
    }
    case XPanelValueKind::Triple: {
        XPanelTriple values{};
        std::size_t start = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t comma = text.find(',', start);
            if ((axis < 2) == (comma == std::string::npos))
                refuse(control, quoted(text) + " is not three numbers separated by commas");
            const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const double value = parseNumber(control, part);
            checkRange(control, text, value, unit, range);
            values[axis] = stored(unit, value);
            start = comma + 1;
        }
        return values;
    }
    }
    refuse(control, "holds no value");
}

} // namespace refhost
