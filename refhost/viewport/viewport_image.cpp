#include "refhost/viewport/viewport_image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/host/lwcustobj.h"
#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/number_text.h"

namespace refhost {

namespace {

int channel(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 1.0f ? 255 : static_cast<int>(std::lround(value * 255.0f));
}

std::string svgColor(const Rgba& c) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c[0]), channel(c[1]), channel(c[2]));
    return text;
}

// Pixel coordinates to a hundredth of a pixel, the same under any locale.
std::string number(double value) {
    return formatFixed(std::isfinite(value) ? value : 0.0, 2);
}

const char* dashArray(LinePattern pattern) {
    switch (pattern) {
    case LinePattern::Dot:
        return "2 2";
    case LinePattern::Dash:
        return "6 4";
    case LinePattern::LongDot:
        return "2 6";
    case LinePattern::Solid:
        break;
    }
    return nullptr;
}

// Whether step `i` along a line is lit: the raster form of dashArray.
bool lit(LinePattern pattern, long i) {
    switch (pattern) {
    case LinePattern::Dot:
        return i % 4 < 2;
    case LinePattern::Dash:
        return i % 10 < 6;
    case LinePattern::LongDot:
        return i % 8 < 2;
    case LinePattern::Solid:
        break;
    }
    return true;
}

std::string escapeXml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

class Raster {
public:
    explicit Raster(const ViewportImage& image)
        : width_(std::max(image.width, 1)), height_(std::max(image.height, 1)),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
        for (std::size_t i = 0; i < pixels_.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                pixels_[i + static_cast<std::size_t>(c)] = static_cast<unsigned char>(
                    channel(image.background[static_cast<std::size_t>(c)]));
    }

    void blend(long x, long y, const Rgba& color) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        unsigned char* p =
            &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)) *
                     4];
        const float a = std::clamp(color[3], 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            const float src = std::clamp(color[static_cast<std::size_t>(c)], 0.0f, 1.0f) * 255.0f;
            p[c] = static_cast<unsigned char>(std::lround(src * a + p[c] * (1.0f - a)));
        }
        p[3] = 255;
    }

    void line(ImageLine l) {
        if (!clip(l)) return;
        const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        const long steps = static_cast<long>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        for (long i = 0; i <= steps; ++i) {
            if (!lit(l.pattern, i)) continue;
            const double t = steps ? static_cast<double>(i) / static_cast<double>(steps) : 0.0;
            blend(std::lround(std::floor(l.x0 + dx * t)), std::lround(std::floor(l.y0 + dy * t)),
                  l.color);
        }
    }

    void point(const ImagePoint& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9) return;
        const long cx = static_cast<long>(std::floor(p.x)), cy = static_cast<long>(std::floor(p.y));
        for (long y = cy - 1; y <= cy + 1; ++y)
            for (long x = cx - 1; x <= cx + 1; ++x)
                blend(x, y, p.color);
    }

    std::vector<unsigned char> take() { return std::move(pixels_); }

private:
    // Liang-Barsky against the image rectangle (with a pixel of margin); false when nothing is
    // left or an end is not a number.
    bool clip(ImageLine& l) const {
        if (!std::isfinite(l.x0) || !std::isfinite(l.y0) || !std::isfinite(l.x1) ||
            !std::isfinite(l.y1))
            return false;
        const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {l.x0 + 1.0, static_cast<double>(width_) - l.x0, l.y0 + 1.0,
                              static_cast<double>(height_) - l.y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0) return false;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
        const ImageLine source = l;
        l.x0 = source.x0 + dx * t0;
        l.y0 = source.y0 + dy * t0;
        l.x1 = source.x0 + dx * t1;
        l.y1 = source.y0 + dy * t1;
        return true;
    }

    long width_, height_;
    std::vector<unsigned char> pixels_;
};

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

LinePattern linePatternOf(int lwPattern) {
    switch (lwPattern) {
    case LWLPAT_DOT:
        return LinePattern::Dot;
    case LWLPAT_DASH:
        return LinePattern::Dash;
    case LWLPAT_LONGDOT:
        return LinePattern::LongDot;
    default:
        return LinePattern::Solid;
    }
}

std::string svgDocument(const ViewportImage& image) {
    const std::string w = std::to_string(std::max(image.width, 1));
    const std::string h = std::to_string(std::max(image.height, 1));
    std::string svg;
    svg.reserve(256 + image.lines.size() * 96 + image.points.size() * 64);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    svg += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + svgColor(image.background) +
           "\"/>\n";
    svg += "<g class=\"lines\" stroke-width=\"1\" fill=\"none\">\n";
    for (const ImageLine& l : image.lines) {
        if (!std::isfinite(l.x0) || !std::isfinite(l.y0) || !std::isfinite(l.x1) ||
            !std::isfinite(l.y1))
            continue;
        svg += "<line x1=\"" + number(l.x0) + "\" y1=\"" + number(l.y0) + "\" x2=\"" +
               number(l.x1) + "\" y2=\"" + number(l.y1) + "\" stroke=\"" + svgColor(l.color) + "\"";
        if (l.color[3] < 1.0f) svg += " stroke-opacity=\"" + number(l.color[3]) + "\"";
        if (const char* dashes = dashArray(l.pattern))
            svg += " stroke-dasharray=\"" + std::string(dashes) + "\"";
        svg += "/>\n";
    }
    svg += "</g>\n<g class=\"points\">\n";
    for (const ImagePoint& p : image.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        svg += "<circle cx=\"" + number(p.x) + "\" cy=\"" + number(p.y) + "\" r=\"1.5\" fill=\"" +
               svgColor(p.color) + "\"/>\n";
    }
    svg += "</g>\n<g class=\"texts\" font-family=\"sans-serif\" font-size=\"11\">\n";
    for (const ImageText& t : image.texts) {
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) continue;
        svg += "<text x=\"" + number(t.x) + "\" y=\"" + number(t.y) + "\" fill=\"" +
               svgColor(t.color) + "\">" + escapeXml(t.text) + "</text>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

std::vector<unsigned char> rasterize(const ViewportImage& image) {
    Raster raster(image);
    for (const ImageLine& l : image.lines)
        raster.line(l);
    for (const ImagePoint& p : image.points)
        raster.point(p);
    return raster.take();
}

void writeSvg(const ViewportImage& image, const std::filesystem::path& path) {
    writeFileReplacing(path, svgDocument(image));
}

void writePng(const ViewportImage& image, const std::filesystem::path& path) {
    const int w = std::max(image.width, 1), h = std::max(image.height, 1);
    const std::vector<unsigned char> pixels = rasterize(image);
    std::string bytes;
    if (!stbi_write_png_to_func(appendBytes, &bytes, w, h, 4, pixels.data(), w * 4))
        throw FormatError(path.string(), "", "the PNG image could not be encoded");
    writeFileReplacing(path, bytes);
}

void writeViewportImage(const ViewportImage& image, const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".svg") return writeSvg(image, path);
    if (extension == ".png") return writePng(image, path);
    throw FormatError(path.string(), "",
                      "unknown picture type \"" + extension + "\" (use .svg or .png)");
}

} // namespace refhost
