// How the reference host lays out an XPanel: the title, then one row per control from top to
// bottom, label on the left, the value on the right (a popup's chosen entry, a number, a summary
// text; a button is a framed box with its label), and a line under each control that a separator
// hint follows. Pure geometry over the panel font's measures.
#pragma once

#include <string>
#include <vector>

#include "refhost/xpanels/xpanel_driver.h"

namespace refhost {

struct XPanelBox {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class XPanelRowKind { Value, Popup, Button, Info };

struct XPanelRow {
    XPanelRowKind kind = XPanelRowKind::Value;
    std::string label; // empty for summary lines
    std::string text;  // the value as shown; a button's label
    XPanelBox row;     // the whole row
    XPanelBox label_;  // where the label's text starts (w: its width)
    XPanelBox value;   // the value's box (a button's frame)
    bool separatorAfter = false;
    int separatorY = 0; // the separator line's row of pixels when separatorAfter
};

struct XPanelLayout {
    int width = 0, height = 0;
    std::string title;
    XPanelBox titleBox;
    int titleLineY = 0; // the line under the title
    std::vector<XPanelRow> rows;
};

// Spacing, pixels.
inline constexpr int kXPanelMargin = 10;
inline constexpr int kXPanelRowGap = 6;
inline constexpr int kXPanelColumnGap = 12;
inline constexpr int kXPanelMinWidth = 320;

// Lays out `controls` (in panel order) under `title`.
XPanelLayout layoutXPanel(const std::string& title, const std::vector<XPanelControlState>& controls);

} // namespace refhost
