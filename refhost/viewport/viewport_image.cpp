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
#include "refhost/viewport/picture_canvas.h"

namespace refhost {

namespace {

std::string svgColor(const Rgba& c) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", channelByte(c[0]), channelByte(c[1]),
                  channelByte(c[2]));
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
    RasterCanvas raster(std::max(image.width, 1), std::max(image.height, 1), image.background);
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
    writePngPixels(rasterize(image), std::max(image.width, 1), std::max(image.height, 1), path);
}

void writePngPixels(const std::vector<unsigned char>& pixels, int width, int height,
                    const std::filesystem::path& path) {
    std::string bytes;
    if (!stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, pixels.data(), width * 4))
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
