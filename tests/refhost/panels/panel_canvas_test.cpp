// The panel canvas: clipping of every drawing operation, the font's measures against what it
// draws, and PNG bytes that decode to the same pixels.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <climits>
#include <string>

#include "framework/host/lwpanel.h"
#include "refhost/panels/panel_canvas.h"

namespace refhost {
namespace {

constexpr PanelRgb kRed{255, 0, 0};

int countColour(const PanelCanvas& canvas, PanelRgb colour) {
    int n = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            n += canvas.pixel(x, y) == colour;
    return n;
}

TEST(PanelCanvasTest, BoxesAndLinesAreClippedToTheCanvas) {
    struct Case {
        const char* what;
        void (*draw)(PanelCanvas&);
        int expectedPixels;
    };
    const Case cases[] = {
        {"box inside", [](PanelCanvas& c) { c.box(2, 3, 4, 5, kRed); }, 20},
        {"box over the corner", [](PanelCanvas& c) { c.box(-3, -3, 5, 5, kRed); }, 4},
        {"huge box", [](PanelCanvas& c) { c.box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kRed); }, 0},
        {"box of no size", [](PanelCanvas& c) { c.box(2, 2, 0, 5, kRed); }, 0},
        {"row", [](PanelCanvas& c) { c.line(0, 4, 15, 4, kRed); }, 16},
        {"diagonal past both ends", [](PanelCanvas& c) { c.line(-100, -100, 100, 100, kRed); }, 10},
        {"far away ends", [](PanelCanvas& c) { c.line(INT_MIN, 5, INT_MAX, 5, kRed); }, 16},
        {"outside", [](PanelCanvas& c) { c.line(-5, -1, 40, -1, kRed); }, 0},
        {"pixel outside", [](PanelCanvas& c) { c.setPixel(16, 0, kRed); }, 0},
    };
    for (const Case& c : cases) {
        PanelCanvas canvas(16, 10);
        c.draw(canvas);
        EXPECT_EQ(countColour(canvas, kRed), c.expectedPixels) << c.what;
    }
}

TEST(PanelCanvasTest, TextStaysInsideItsMeasuredBox) {
    for (const std::string text : {"Tint Colors", "50", "W", "\x01\xff bad bytes"}) {
        PanelCanvas canvas(200, 40, PanelRgb{0, 0, 0});
        canvas.text(text, 10, 10, kRed);
        const int w = panelTextWidth(text), h = panelFontHeight();
        int inside = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                if (!(canvas.pixel(x, y) == kRed)) continue;
                const bool in = x >= 10 && x < 10 + w && y >= 10 && y < 10 + h;
                EXPECT_TRUE(in) << text << " at " << x << "," << y;
                inside += in;
            }
        EXPECT_GT(inside, 0) << text;
    }
    EXPECT_GT(panelTextWidth("100"), panelTextWidth("1"));
}

TEST(PanelCanvasTest, PngDecodesToTheSamePixels) {
    PanelCanvas canvas(7, 5);
    canvas.box(1, 1, 3, 2, kRed);
    canvas.setPixel(6, 4, paletteColour(LWP_WHITE));
    const std::string png = canvas.encodePng();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(std::equal(canvas.rgb().begin(), canvas.rgb().end(), pixels));
    stbi_image_free(pixels);
}

TEST(PanelCanvasTest, RefusesSidesOutOfRange) {
    EXPECT_THROW(PanelCanvas(-1, 4), std::length_error);
    EXPECT_THROW(PanelCanvas(4, PanelCanvas::kMaxSide + 1), std::length_error);
}

} // namespace
} // namespace refhost
