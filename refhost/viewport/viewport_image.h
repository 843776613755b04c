// A viewport picture as flat 2-D primitives in pixel coordinates (origin at the top left, y
// down), and its two file forms: SVG (vector, written by hand) and PNG (lines rasterised here,
// the file written by stb_image_write). Both writers replace the target in one rename, so a
// failure leaves no half-written file.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace refhost {

using Rgba = std::array<float, 4>; // 0..1 per channel

// Line patterns as the viewport shows them: solid, dotted (LWLPAT_DOT), dashed, long dots.
enum class LinePattern { Solid, Dot, Dash, LongDot };

// The pattern the host's LWLPAT_* number names; unknown numbers draw solid.
LinePattern linePatternOf(int lwPattern);

struct ImageLine {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Rgba color{1, 1, 1, 1};
    LinePattern pattern = LinePattern::Solid;
};

struct ImagePoint {
    double x = 0, y = 0;
    Rgba color{1, 1, 1, 1};
};

struct ImageText {
    double x = 0, y = 0;
    std::string text;
    Rgba color{1, 1, 1, 1};
};

// The viewport's background colour.
inline constexpr Rgba kViewportBackground{0.24f, 0.24f, 0.26f, 1.0f};

// Drawn in order: background, lines, points, texts.
struct ViewportImage {
    int width = 640;
    int height = 480;
    Rgba background = kViewportBackground;
    std::vector<ImageLine> lines;
    std::vector<ImagePoint> points;
    std::vector<ImageText> texts;
};

// The SVG document of `image`. Every point is a circle of radius 1.5 centred on its pixel
// position, so a reader can find where something was drawn from the cx and cy attributes.
std::string svgDocument(const ViewportImage& image);

// `image` rasterised into width x height RGBA bytes, rows from the top. Lines are one pixel wide,
// clipped to the image, blended with their alpha; a dotted line lights two pixels of every four
// along its major axis. Points are 3 x 3 squares. Texts are left out.
std::vector<unsigned char> rasterize(const ViewportImage& image);

// Write the SVG or the PNG of `image` to `path`. Throws FormatError naming `path` on failure.
void writeSvg(const ViewportImage& image, const std::filesystem::path& path);
void writePng(const ViewportImage& image, const std::filesystem::path& path);
// The PNG of width x height RGBA `pixels` (rows from the top), as rasterize gives them.
void writePngPixels(const std::vector<unsigned char>& pixels, int width, int height,
                    const std::filesystem::path& path);
// By the file's extension (.svg or .png, any case); throws FormatError for any other.
void writeViewportImage(const ViewportImage& image, const std::filesystem::path& path);

} // namespace refhost
