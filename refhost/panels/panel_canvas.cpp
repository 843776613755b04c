/*
 * Draws into a packed RGB byte buffer and writes it out as a PNG. Boxes, lines and copies end in
 * setPixel, which drops points outside the canvas; borders and text are built from boxes. Text
 * goes through stb_easy_font, whose quads are filled as boxes, and is measured with the same font
 * after the same character replacement, so drawn and measured widths agree.
 */
#include "refhost/panels/panel_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "framework/host/lwpanel.h"
#include "refhost/motion/segment_clip.h"

#include <stb_easy_font.h>
#include <stb_image_write.h>

namespace refhost {

namespace {

// The font's line height: what stb_easy_font advances a line by.
constexpr int kFontHeight = 12;

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c != '\n' && (c < 32 || c > 126)) c = '?';
    return out;
}

// Output callback for stb_image_write; context is the string being filled. Appending keeps the
// result right however many pieces the encoder delivers.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

} // namespace

PanelRgb clampedRgb(int r, int g, int b) {
    // Clamps before narrowing: 300 becomes 255, where a bare cast would wrap it to 44.
    const auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return {byte(r), byte(g), byte(b)};
}

PanelRgb paletteColour(int index) {
    switch (index) {
    case LWP_BLACK:
        return {0, 0, 0};
    case LWP_WHITE:
        return {255, 255, 255};
    case LWP_TEXT_ON_LIGHT:
        return {16, 16, 16};
    case LWP_TEXT_ON_DARK:
        return {232, 232, 232};
    case 2:
        return {64, 64, 64}; // dark grey
    case 3:
        return {160, 160, 160}; // light grey
    // An unknown index is not an error; on a fresh canvas such drawing simply cannot be seen.
    default:
        return kPanelBackground;
    }
}

PanelCanvas::PanelCanvas(int width, int height, PanelRgb fill) {
    // Must come before the size computation, where a negative side cast to size_t would become
    // enormous. A side of 0 passes and gives an empty canvas.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw std::length_error("panel canvas of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels is out of range");
    width_ = width;
    height_ = height;
    // Three bytes a pixel with no padding between rows: on a canvas 10 wide, pixel (2, 1) starts
    // at byte (1 * 10 + 2) * 3 = 36.
    rgb_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Fill clips to width_ and height_ and writes into rgb_, so all three must be set by now.
    this->fill(fill);
}

PanelRgb PanelCanvas::pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           3;
    // The at() calls throw for an offset beyond the buffer, but x equal to the width gives the
    // first pixel of the next row. Callers check x and y themselves, as copyFrom does.
    return {rgb_.at(at), rgb_.at(at + 1), rgb_.at(at + 2)};
}

void PanelCanvas::fill(PanelRgb colour) {
    box(0, 0, width_, height_, colour);
}

void PanelCanvas::setPixel(int x, int y, PanelRgb colour) {
    // The other drawing operations rely on this test; the writes below are unchecked.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           3;
    rgb_[at] = colour.r;
    rgb_[at + 1] = colour.g;
    rgb_[at + 2] = colour.b;
}

void PanelCanvas::box(int x, int y, int w, int h, PanelRgb colour) {
    if (w <= 0 || h <= 0) return;
    // Clip in 64 bits so that huge sizes cannot overflow.
    const long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
    // The end is exclusive: x = -5 with w = 10 fills columns 0 to 4.
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, width_);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + h, height_);
    for (long long py = y0; py < y1; ++py)
        for (long long px = x0; px < x1; ++px)
            setPixel(static_cast<int>(px), static_cast<int>(py), colour);
}

void PanelCanvas::line(int x1, int y1, int x2, int y2, PanelRgb colour) {
    // Clip the segment to the canvas first (Liang-Barsky), so that far-away ends cost nothing.
    double t0 = 0.0, t1 = 1.0;
    const double fx = x1, fy = y1, ddx = static_cast<double>(x2) - x1,
                 ddy = static_cast<double>(y2) - y1;
    // The bounds are the first and last pixel positions, hence the - 1.0. The part of the segment
    // to draw comes back in t0 and t1, as fractions of the way from the first end to the second.
    if (!clipSegment(fx, fy, ddx, ddy, 0.0, 0.0, width_ - 1.0, height_ - 1.0, t0, t1)) return;
    const auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    int x = round(fx + t0 * ddx), y = round(fy + t0 * ddy);
    const int ex = round(fx + t1 * ddx), ey = round(fy + t1 * ddy);
    const int dx = std::abs(ex - x), dy = -std::abs(ey - y);
    const int sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    // Bresenham's walk for every direction, with dy held negative. From (0, 0) to (3, 1), dx = 3,
    // dy = -1 and err starts at 2; the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = dx + dy;
    for (;;) {
        setPixel(x, y, colour);
        // Tested after plotting, so the last pixel is included and a segment of a single point
        // still draws one pixel.
        if (x == ex && y == ey) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PanelCanvas::border(int indent, int x, int y, int w, int h) {
    const PanelRgb light{176, 176, 176}, dark{48, 48, 48};
    const PanelRgb topLeft = indent > 0 ? dark : light;
    const PanelRgb bottomRight = indent > 0 ? light : dark;
    // Indent 0 or -3 gives one raised pixel, 2 gives two recessed ones, and 20 is held to 8.
    const int thickness = std::clamp(indent > 0 ? indent : 1, 1, 8);
    for (int i = 0; i < thickness; ++i) {
        box(x + i, y + i, w - 2 * i, 1, topLeft);
        box(x + i, y + i, 1, h - 2 * i, topLeft);
        // Drawn after the light source's sides, so the top-right and bottom-left corner pixels
        // take the bottomRight colour.
        box(x + i, y + h - 1 - i, w - 2 * i, 1, bottomRight);
        box(x + w - 1 - i, y + i, 1, h - 2 * i, bottomRight);
    }
}

void PanelCanvas::text(std::string_view text, int x, int y, PanelRgb colour) {
    std::string safe = printable(text);
    // stb_easy_font writes quads of four 16-byte vertices (x, y, z floats, RGBA bytes); the
    // buffer is drawn in slices so that any length of text fits.
    constexpr std::size_t kChunk = 200;
    int penX = x, penY = y;
    for (std::size_t start = 0; start < safe.size(); start += kChunk) {
        std::string piece = safe.substr(start, kChunk);
        // Allows 300 bytes a character, 60,000 for a full slice, which holds 937 quads of 64
        // bytes.
        std::vector<char> vertices(kChunk * 300);
        const int quads =
            stb_easy_font_print(static_cast<float>(penX), static_cast<float>(penY), piece.data(),
                                nullptr, vertices.data(), static_cast<int>(vertices.size()));
        for (int q = 0; q < quads; ++q) {
            // The first and third vertices, 32 bytes apart, are opposite corners of an upright
            // rectangle, so these two are enough to fill it as a box.
            const float* first =
                reinterpret_cast<const float*>(vertices.data() + static_cast<std::size_t>(q) * 64);
            const float* third = reinterpret_cast<const float*>(
                vertices.data() + static_cast<std::size_t>(q) * 64 + 32);
            const int qx = static_cast<int>(first[0]), qy = static_cast<int>(first[1]);
            box(qx, qy, static_cast<int>(third[0]) - qx, static_cast<int>(third[1]) - qy, colour);
        }
        // Continue the next slice where this one ended.
        const std::size_t lastBreak = piece.rfind('\n');
        if (lastBreak == std::string::npos) {
            // No line break in this slice: the pen stays on its line and moves right by the
            // slice's width.
            penX += panelTextWidth(piece);
        } else {
            penY += kFontHeight * static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
            penX = x + panelTextWidth(piece.substr(lastBreak + 1));
        }
    }
}

void PanelCanvas::copyFrom(const PanelCanvas& source, int srcX, int srcY, int dstX, int dstY, int w,
                           int h) {
    for (int row = 0; row < h; ++row) {
        const long long sy = static_cast<long long>(srcY) + row;
        const long long dy = static_cast<long long>(dstY) + row;
        // A row or column missing on either side is skipped, not shifted: with srcX = -2 and dstX
        // = 10, source column 0 lands at 12, and destination columns 10 and 11 keep their pixels.
        if (sy < 0 || sy >= source.height_ || dy < 0 || dy >= height_) continue;
        for (int col = 0; col < w; ++col) {
            const long long sx = static_cast<long long>(srcX) + col;
            const long long dx = static_cast<long long>(dstX) + col;
            if (sx < 0 || sx >= source.width_ || dx < 0 || dx >= width_) continue;
            setPixel(static_cast<int>(dx), static_cast<int>(dy),
                     source.pixel(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
}

std::string PanelCanvas::encodePng() const {
    std::string bytes;
    // An empty canvas has nothing to encode and is reported like an encoder failure. The last
    // argument is the row stride, width_ * 3, because rows are packed.
    if (width_ == 0 || height_ == 0 ||
        !stbi_write_png_to_func(appendBytes, &bytes, width_, height_, 3, rgb_.data(), width_ * 3))
        throw std::runtime_error("the PNG encoder failed");
    return bytes;
}

int panelTextWidth(std::string_view text) {
    // The copy is needed because a string_view may lack the terminator the font code looks for.
    std::string safe = printable(text);
    return stb_easy_font_width(safe.data());
}

int panelFontHeight() {
    return kFontHeight;
}

} // namespace refhost
