/*
 * Adapts the module's plain function table to ClassicPanel and PanelControl objects. Ids are
 * object addresses, so a call casts the id, turns away null with 0, null or no action, and
 * forwards to the method. Drawing calls first fetch the panel's canvas through canvasOf, then
 * resolve the colour and draw. Panel tables are returned by value but share one table of drawing
 * functions.
 */
#include "refhost/panels/panel_functions.h"

#include "refhost/panels/classic_panel.h"
#include "refhost/panels/panel_host.h"

namespace refhost {

namespace {

ClassicPanel* panelOf(LWPanelID id) {
    // A cast and no lookup: the id must belong to a panel that still exists.
    return ClassicPanel::from(id);
}

void destroyPanel(LWPanelID id) {
    // The panel's host owns it through a unique_ptr, so it has to be removed there; deleting it
    // here would free it twice.
    if (ClassicPanel* p = panelOf(id)) p->host().destroy(p);
}

int openPanel(LWPanelID id, int flags) {
    // A 0 can mean a null id, a refused open, or a blocking panel that was cancelled.
    return id ? panelOf(id)->open(flags) : 0;
}

int handlePanel(LWPanelID id, int flags) {
    return id ? panelOf(id)->handle(flags) : 0;
}

void drawPanel(LWPanelID id, int mode) {
    if (id) panelOf(id)->draw(mode);
}

void closePanel(LWPanelID id) {
    if (id) panelOf(id)->close();
}

void getPanel(LWPanelID id, int attribute, void* value) {
    if (id) panelOf(id)->get(attribute, value);
}

void setPanel(LWPanelID id, int attribute, void* value) {
    if (id) panelOf(id)->set(attribute, value);
}

LWControlID addControl(LWPanelID id, const char* controlClass, const LWPanControlDesc* desc,
                       const char* label) {
    if (!id) return nullptr;
    PanelControl* c = panelOf(id)->addControl(controlClass, desc, label);
    return c ? c->id() : nullptr;
}

LWControlID nextControl(LWPanelID id, LWControlID after) {
    if (!id) return nullptr;
    // A null `after` is passed on as a null control, not turned away like a null panel.
    PanelControl* c = panelOf(id)->nextControl(PanelControl::from(after));
    return c ? c->id() : nullptr;
}

void ctlGet(LWControlID id, int attribute, void* value) {
    // A control knows its own panel, so the control calls take no panel id.
    if (id) PanelControl::from(id)->get(attribute, value);
}

void ctlSet(LWControlID id, int attribute, void* value) {
    if (id) PanelControl::from(id)->set(attribute, value);
}

void ctlDraw(LWControlID id, int mode) {
    if (id) PanelControl::from(id)->draw(mode);
}

// ---- Drawing ----------------------------------------------------------------------------------

PanelCanvas* canvasOf(LWPanelID id) {
    if (!id) return nullptr;
    // Lets the module draw before the panel's first draw: on a canvas still 0 x 0 everything would
    // be clipped away.
    panelOf(id)->sizeCanvas();
    return &panelOf(id)->canvas();
}

void drawPixel(LWPanelID id, int color, int x, int y) {
    if (PanelCanvas* c = canvasOf(id)) c->setPixel(x, y, paletteColour(color));
}

void drawRGBPixel(LWPanelID id, int r, int g, int b, int x, int y) {
    if (PanelCanvas* c = canvasOf(id)) c->setPixel(x, y, clampedRgb(r, g, b));
}

void drawLine(LWPanelID id, int color, int x1, int y1, int x2, int y2) {
    if (PanelCanvas* c = canvasOf(id)) c->line(x1, y1, x2, y2, paletteColour(color));
}

void drawBox(LWPanelID id, int color, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->box(x, y, w, h, paletteColour(color));
}

void drawRGBBox(LWPanelID id, int r, int g, int b, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->box(x, y, w, h, clampedRgb(r, g, b));
}

void drawBorder(LWPanelID id, int indent, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->border(indent, x, y, w, h);
}

int textWidth(LWPanelID, const char* text) {
    // The panel does not matter, as the font is the same for all of them.
    return text ? panelTextWidth(text) : 0;
}

int textHeight(LWPanelID, const char* text) {
    // The height of one line whatever the text holds: "a\nb" also gives 12.
    return text ? panelFontHeight() : 0;
}

const LWDisplayMetrics* displayMetrics() {
    // Built on the first call and kept, so the returned pointer stays valid. The font height is
    // taken from the canvas font to agree with textHeight.
    static const LWDisplayMetrics metrics{1920, 1080, 1, 1, 1 << 24, 24, panelFontHeight(), 9};
    return &metrics;
}

void drawText(LWPanelID id, const char* text, int color, int x, int y) {
    if (PanelCanvas* c = canvasOf(id); c && text) c->text(text, x, y, paletteColour(color));
}

// Filled by position, so the order must follow the members of LWDrawFuncs.
LWDrawFuncs drawFunctions{drawPixel,  drawRGBPixel, drawLine,   drawBox,        drawRGBBox,
                          drawBorder, textWidth,    textHeight, displayMetrics, drawText};

} // namespace

LWPanelFuncs makePanelFunctions(LWPanelID (*create)(const char* title)) {
    // Value-initialised, so a member not assigned below is null or zero, not garbage.
    LWPanelFuncs t{};
    t.create = create;
    t.destroy = destroyPanel;
    t.open = openPanel;
    t.handle = handlePanel;
    t.draw = drawPanel;
    t.close = closePanel;
    t.get = getPanel;
    t.set = setPanel;
    t.addControl = addControl;
    t.nextControl = nextControl;
    t.ctlGet = ctlGet;
    t.ctlSet = ctlSet;
    t.ctlDraw = ctlDraw;
    t.drawFuncs = &drawFunctions;
    t.version = kPanelServicesVersion;
    return t;
}

LWDrawFuncs* panelDrawFunctions() {
    return &drawFunctions;
}

} // namespace refhost
