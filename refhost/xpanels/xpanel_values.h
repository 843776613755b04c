// Values of XPanel controls as a user reads and types them: text for each control class, and the
// parsing and range check of what a user types. Numbers are written and read with a point
// whatever the process's locale; the degree sign is the panel font's Latin-1 byte 0xB0.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "refhost/xpanels/xpanel_view.h"

namespace refhost {

// A value a user typed that the control does not take: the message names the control.
class XPanelError : public std::runtime_error {
public:
    explicit XPanelError(const std::string& message) : std::runtime_error(message) {}
};

// A range in shown units (percent for percent values, degrees for angles).
struct XPanelRange {
    double minimum = 0.0;
    double maximum = 0.0;
};

// The range of a control from its hints (minimum and maximum both given), else `fallback`.
std::optional<XPanelRange> rangeOf(const XPanelControl& control,
                                   const std::optional<XPanelRange>& fallback);

// What the panel shows for `value`: integers as numbers, popups as their entry (`choices`;
// the number itself when it is beyond them), booleans "on"/"off", percent "50.0%", angles in
// degrees "90.0°", triples as three such texts with spaces between, texts as they are; "" for
// no value.
std::string valueText(const XPanelControl& control, const XPanelValue& value,
                      const std::vector<std::string>& choices);

// What a user types to set `value` again, as parseValue reads it: popups their entry, booleans
// "on"/"off", integers as numbers, percent "50%", angles in degrees, triples "x, y, z"; numbers
// with the shortest digits that read back as the same shown value, so retyping stores what was
// read. "" for buttons, read-only texts and no value.
std::string typedText(const XPanelControl& control, const XPanelValue& value,
                      const std::vector<std::string>& choices);

// Parses what a user typed for `control` and checks it against `range` (shown units):
// popups take an entry's text (exactly, else ignoring case) or, when no entry reads so, its
// number from 1; booleans on/off/true/false/yes/no/1/0; integers whole numbers; percent "50%" or
// "50"; angles degrees; triples three numbers separated by commas. Throws XPanelError naming the
// control: for buttons and read-only texts, text that is no number, numbers that are not finite,
// numbers out of range (the message gives the range) and unknown choices (the message lists
// them).
XPanelValue parseValue(const XPanelControl& control, const std::string& text,
                       const std::vector<std::string>& choices,
                       const std::optional<XPanelRange>& range);

} // namespace refhost
