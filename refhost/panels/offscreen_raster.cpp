/*
 * Gives the module rasters to draw into away from any panel and copies finished blocks into a
 * panel's canvas. A raster lives on the heap and its id is its own address, so the functions cast
 * the id straight back and keep no list. Colours are resolved here, then the raster's canvas does
 * the drawing and clipping. An id is valid from create until destroy.
 */
#include "refhost/panels/offscreen_raster.h"

#include <new>

#include "framework/host/lwpanel.h"
#include "refhost/panels/classic_panel.h"

namespace refhost {

namespace {

PanelCanvas* canvasOf(LWRasterID id) {
    return id ? &OffscreenRaster::from(id)->canvas : nullptr;
}

LWRasterID create(int width, int height, int /*flags*/) {
    if (width <= 0 || height <= 0 || width > PanelCanvas::kMaxSide ||
        height > PanelCanvas::kMaxSide)
        return nullptr;
    auto* raster = new (std::nothrow) OffscreenRaster;
    if (!raster) return nullptr;
    try {
        // The sides were checked above, so the canvas constructor does not refuse them, but 8192 x
        // 8192 still asks for 201,326,592 bytes. Catching bad_alloc turns a failed allocation into
        // a null id instead of an exception passing through the module's call.
        raster->canvas = PanelCanvas(width, height);
    } catch (const std::bad_alloc&) {
        delete raster;
        return nullptr;
    }
    return raster->id();
}

void destroy(LWRasterID id) {
    // Deleting null does nothing, so a null id needs no test.
    delete OffscreenRaster::from(id);
}

void drawPixel(LWRasterID id, int color, int x, int y) {
    if (PanelCanvas* c = canvasOf(id)) c->setPixel(x, y, paletteColour(color));
}

void drawRGBPixel(LWRasterID id, int r, int g, int b, int x, int y) {
    if (PanelCanvas* c = canvasOf(id)) c->setPixel(x, y, clampedRgb(r, g, b));
}

void drawLine(LWRasterID id, int color, int x1, int y1, int x2, int y2) {
    if (PanelCanvas* c = canvasOf(id)) c->line(x1, y1, x2, y2, paletteColour(color));
}

void drawBox(LWRasterID id, int color, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->box(x, y, w, h, paletteColour(color));
}

void drawRGBBox(LWRasterID id, int r, int g, int b, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->box(x, y, w, h, clampedRgb(r, g, b));
}

void eraseBox(LWRasterID id, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->box(x, y, w, h, kPanelBackground);
}

void drawBorder(LWRasterID id, int indent, int x, int y, int w, int h) {
    if (PanelCanvas* c = canvasOf(id)) c->border(indent, x, y, w, h);
}

void drawText(LWRasterID id, const char* text, int color, int x, int y) {
    if (PanelCanvas* c = canvasOf(id); c && text) c->text(text, x, y, paletteColour(color));
}

void blitPanel(LWRasterID id, int srcX, int srcY, LWPanelID panel, int dstX, int dstY, int w,
               int h) {
    if (!id || !panel) return;
    ClassicPanel* p = ClassicPanel::from(panel);
    // A panel that has not been drawn yet can still have an empty canvas, which would clip the
    // whole copy away.
    p->sizeCanvas();
    p->canvas().copyFrom(OffscreenRaster::from(id)->canvas, srcX, srcY, dstX, dstY, w, h);
}

// Filled by position: the order must follow the members of LWRasterFuncs.
LWRasterFuncs table{create,     destroy,  drawPixel,  drawRGBPixel, drawLine, drawBox,
                    drawRGBBox, eraseBox, drawBorder, drawText,     blitPanel};

} // namespace

LWRasterFuncs* rasterFunctions() {
    return &table;
}

} // namespace refhost
