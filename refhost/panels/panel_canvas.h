// The pixels of a classic panel or an off-screen raster: an RGB image (8 bits a channel, rows
// from the top) with the host's drawing operations (boxes, pixels, lines, borders, text in the
// panel font) and the panel palette, so what a module draws can be looked at as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace refhost {

struct PanelRgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const PanelRgb&, const PanelRgb&) = default;
};

// A colour from integer components, each clamped to 0 .. 255.
PanelRgb clampedRgb(int r, int g, int b);

// The panel background, what eraseBox and a fresh canvas show.
inline constexpr PanelRgb kPanelBackground{112, 112, 112};

// The colour of a panel palette index (LWP_* of lwpanel.h): black and white, the two text
// colours (0x102B dark text for light backgrounds, 0x102C light text for dark ones), a few
// greys; any other index draws in the panel background colour.
PanelRgb paletteColour(int index);

// Everything drawn is clipped to the canvas; sizes of zero or less draw nothing.
class PanelCanvas {
public:
    // Largest side a canvas may have; bigger requests are refused with std::length_error.
    static constexpr int kMaxSide = 8192;

    PanelCanvas() = default;
    // A width x height canvas filled with `fill`. Throws std::length_error for a side below 0
    // or above kMaxSide.
    PanelCanvas(int width, int height, PanelRgb fill = kPanelBackground);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel at (x, y), which must lie inside.
    PanelRgb pixel(int x, int y) const;
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }

    void fill(PanelRgb colour);
    void setPixel(int x, int y, PanelRgb colour);
    void box(int x, int y, int w, int h, PanelRgb colour);
    // A one pixel wide line from (x1, y1) to (x2, y2), both ends included.
    void line(int x1, int y1, int x2, int y2, PanelRgb colour);
    // A bevelled frame `indent` pixels thick (at least one) just inside the rectangle: raised
    // (light above and left) for indent 0 or less, recessed for indent above 0.
    void border(int indent, int x, int y, int w, int h);
    // Text with its top-left corner at (x, y). Characters outside printable ASCII draw as '?'.
    void text(std::string_view text, int x, int y, PanelRgb colour);
    // Copies the w x h block at (srcX, srcY) of `source` to (dstX, dstY), clipped to both.
    void copyFrom(const PanelCanvas& source, int srcX, int srcY, int dstX, int dstY, int w, int h);

    // The canvas as PNG file bytes. Throws std::runtime_error when the encoder fails.
    std::string encodePng() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

// Width of a text in the panel font, pixels (the longest line for several lines).
int panelTextWidth(std::string_view text);
// Height of one line of the panel font, pixels.
int panelFontHeight();

} // namespace refhost
