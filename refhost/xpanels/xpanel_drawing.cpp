#include "refhost/xpanels/xpanel_drawing.h"

namespace refhost {

namespace {

// The panel font has printable ASCII only: the degree sign (Latin-1 0xB0) is drawn as a small
// ring in the place a character takes.
void drawText(PanelCanvas& canvas, const std::string& text, int x, int y, PanelRgb colour) {
    std::string run;
    auto flush = [&] {
        canvas.text(run, x, y, colour);
        x += panelTextWidth(run);
        run.clear();
    };
    for (char c : text) {
        if (static_cast<unsigned char>(c) != 0xB0) {
            run += c;
            continue;
        }
        flush();
        const int w = panelTextWidth("o");
        canvas.line(x + 1, y + 1, x + 2, y + 1, colour);
        canvas.line(x + 1, y + 4, x + 2, y + 4, colour);
        canvas.line(x, y + 2, x, y + 3, colour);
        canvas.line(x + 3, y + 2, x + 3, y + 3, colour);
        x += w;
    }
    flush();
}

} // namespace

PanelCanvas drawXPanel(const XPanelLayout& layout) {
    PanelCanvas canvas(layout.width, layout.height);
    const int font = panelFontHeight();
    drawText(canvas, layout.title, layout.titleBox.x, layout.titleBox.y, kXPanelText);
    canvas.line(kXPanelMargin, layout.titleLineY, layout.width - kXPanelMargin - 1, layout.titleLineY,
                kXPanelSeparator);
    for (const XPanelRow& row : layout.rows) {
        const XPanelBox& v = row.value;
        const int textY = v.y + (v.h - font) / 2;
        if (!row.label.empty()) drawText(canvas, row.label, row.label_.x, row.label_.y, kXPanelText);
        switch (row.kind) {
        case XPanelRowKind::Button:
            canvas.box(v.x, v.y, v.w, v.h, kXPanelButton);
            canvas.border(0, v.x, v.y, v.w, v.h);
            drawText(canvas, row.text, v.x + (v.w - panelTextWidth(row.text)) / 2, textY, kXPanelButtonText);
            break;
        case XPanelRowKind::Value:
        case XPanelRowKind::Popup:
            canvas.box(v.x, v.y, v.w, v.h, kXPanelField);
            canvas.border(1, v.x, v.y, v.w, v.h);
            drawText(canvas, row.text, v.x + 6, textY, kXPanelText);
            if (row.kind == XPanelRowKind::Popup) {
                // A small downward arrow at the right end marks a popup.
                const int ax = v.x + v.w - 14, ay = v.y + v.h / 2 - 2;
                for (int k = 0; k < 4; ++k) canvas.line(ax + k, ay + k, ax + 7 - k, ay + k, kXPanelText);
            }
            break;
        case XPanelRowKind::Info: drawText(canvas, row.text, v.x + 6, textY, kXPanelText); break;
        }
        if (row.separatorAfter)
            canvas.line(kXPanelMargin, row.separatorY, layout.width - kXPanelMargin - 1,
                        row.separatorY, kXPanelSeparator);
    }
    return canvas;
}

} // namespace refhost
