#include "tint/strip_drawing.h"

#include <algorithm>
#include <cstdio>

namespace varnix {

namespace {

constexpr int kEdgeGrey = 96;
constexpr int kHandleGrey = 192;
constexpr int kTextOnLight = 0x102B; // panel palette: text over a light colour
constexpr int kTextOnDark = 0x102C;  // panel palette: text over a dark colour

void drawMarker(LWRasterID raster, const LWRasterFuncs& r, const TintKey& key, int px, int height,
                bool selected, bool label, LWPanelID panel, const LWDrawFuncs* draw, int width) {
    const TintColour& c = key.colour;
    const int text = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] > 0.25 ? kTextOnLight : kTextOnDark;

    // Top handle: a bar down, a bar across and a box over them.
    const int bar = selected ? kHandleGrey : 255;
    const int box = selected ? 255 : kHandleGrey;
    r.drawRGBBox(raster, bar, bar, bar, px, 0, 1, 5);
    r.drawRGBBox(raster, bar, bar, bar, px - 2, 2, 5, 1);
    r.drawRGBBox(raster, box, box, box, px - 1, 1, 3, 3);

    // Bottom swatch: the key's colour inside a frame of the text colour.
    r.drawBox(raster, text, px - 2, height - 5, 5, 5);
    r.drawRGBBox(raster, stripByte(c[0]), stripByte(c[1]), stripByte(c[2]), px - 1, height - 4, 3,
                 3);

    if (!label || !draw || !draw->textWidth) return;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%i", static_cast<int>(key.position * 100 + 0.5));
    const int textWidth = draw->textWidth(panel, percent);
    const LWDisplayMetrics* metrics = draw->dispMetrics ? draw->dispMetrics() : nullptr;
    const int fontHeight = metrics            ? metrics->textHeight
                           : draw->textHeight ? draw->textHeight(panel, percent)
                                              : 0;
    int x = px - textWidth / 2;
    x = std::min(x, width - textWidth);
    x = std::max(x, 0);
    r.drawText(raster, percent, text, x, (height - fontHeight) / 2);
}

} // namespace

int stripByte(double component) {
    return static_cast<int>(std::clamp(component, 0.0, 1.0) * 255 + 0.5);
}

void drawStrip(const TintGradient& gradient, const StripGeometry& strip, LWPanelID panel,
               const LWRasterFuncs& r, const LWDrawFuncs* draw) {
    const int w = strip.width, h = strip.height;
    if (gradient.keys.empty() || !r.create || w <= 0 || h <= 0) return;
    LWRasterID raster = r.create(w, h, 0);
    if (!raster) return;

    r.drawRGBBox(raster, kEdgeGrey, kEdgeGrey, kEdgeGrey, 0, 0, w, 2);
    r.drawRGBBox(raster, kEdgeGrey, kEdgeGrey, kEdgeGrey, 0, h - 2, w, 2);

    // Columns left to right. The segment of a column is the first key pair (k, n) with the
    // column left of n's and n's column apart from k's; the walk goes on from the previous
    // column's pair, and past the last pair the last key's colour is used.
    const auto& keys = gradient.keys;
    std::size_t k = 0;
    for (int x = 0; x < w; ++x) {
        int from = 0, to = 0;
        for (; k + 1 < keys.size(); ++k) {
            from = stripColumn(keys[k].position, w);
            to = stripColumn(keys[k + 1].position, w);
            if (x < to && to != from) break;
        }
        const TintColour c = k + 1 < keys.size()
                                 ? TintGradient::blend(keys[k].colour, keys[k + 1].colour,
                                                       static_cast<double>(x - from) / (to - from))
                                 : keys.back().colour;
        r.drawRGBBox(raster, stripByte(c[0]), stripByte(c[1]), stripByte(c[2]), x, 2, 1, h - 4);
    }

    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool selected = gradient.selected == i;
        drawMarker(raster, r, keys[i], stripColumn(keys[i].position, w), h, selected,
                   selected && gradient.dragging, panel, draw, w);
    }

    r.blitPanel(raster, 0, 0, panel, strip.x0, strip.y0, w, h);
    r.destroy(raster);
}

} // namespace varnix
