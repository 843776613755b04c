#include "refhost/xpanels/xpanel_layout.h"

#include <algorithm>

#include "refhost/panels/panel_canvas.h"

namespace refhost {

namespace {

XPanelRowKind kindOf(const XPanelControlState& control) {
    if (control.controlClass == "vButton") return XPanelRowKind::Button;
    if (control.controlClass == "sInfo") return XPanelRowKind::Info;
    if (!control.choices.empty() || control.controlClass == "iPopChoice") return XPanelRowKind::Popup;
    return XPanelRowKind::Value;
}

} // namespace

XPanelLayout layoutXPanel(const std::string& title, const std::vector<XPanelControlState>& controls) {
    const int font = panelFontHeight();
    const int rowHeight = font + 2 * kXPanelRowGap;
    const int padding = 6; // inside a value's box, each side

    int labelColumn = 0;
    int valueColumn = 0;
    for (const XPanelControlState& c : controls) {
        if (kindOf(c) == XPanelRowKind::Button) {
            valueColumn = std::max(valueColumn, panelTextWidth(c.label) + 2 * padding);
        } else {
            labelColumn = std::max(labelColumn, panelTextWidth(c.label));
            valueColumn = std::max(valueColumn, panelTextWidth(c.valueText) + 2 * padding);
        }
    }

    XPanelLayout layout;
    layout.title = title;
    const int valueX = kXPanelMargin + labelColumn + kXPanelColumnGap;
    layout.width = std::max({kXPanelMinWidth, valueX + valueColumn + kXPanelMargin,
                             panelTextWidth(title) + 2 * kXPanelMargin});
    layout.titleBox = {kXPanelMargin, kXPanelMargin, panelTextWidth(title), font};
    layout.titleLineY = kXPanelMargin + font + kXPanelRowGap;

    int y = layout.titleLineY + kXPanelRowGap;
    for (const XPanelControlState& c : controls) {
        XPanelRow row;
        row.kind = kindOf(c);
        row.label = row.kind == XPanelRowKind::Button ? std::string() : c.label;
        row.text = row.kind == XPanelRowKind::Button ? c.label : c.valueText;
        row.row = {0, y, layout.width, rowHeight};
        const int textY = y + kXPanelRowGap;
        row.label_ = {kXPanelMargin, textY, panelTextWidth(row.label), font};
        const int boxW = row.kind == XPanelRowKind::Button ? panelTextWidth(row.text) + 2 * padding
                                                           : layout.width - valueX - kXPanelMargin;
        row.value = {valueX, y + 2, boxW, rowHeight - 4};
        y += rowHeight;
        row.separatorAfter = c.separatorAfter;
        if (c.separatorAfter) {
            row.separatorY = y + kXPanelRowGap / 2;
            y += kXPanelRowGap;
        }
        layout.rows.push_back(std::move(row));
    }
    layout.height = y + kXPanelMargin;
    return layout;
}

} // namespace refhost
