#include "refhost/viewport/picture_canvas.h"

#include "refhost/motion/segment_clip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace refhost {

namespace {

// Whether step `i` along a line is lit: the raster form of the SVG's dash arrays.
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

} // namespace

int channelByte(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= 1.0f ? 255 : static_cast<int>(std::lround(value * 255.0f));
}

VectorCanvas::VectorCanvas(int width, int height, std::size_t limit) : limit_(limit) {
    image_.width = width;
    image_.height = height;
}

void VectorCanvas::count() {
    if (++elements_ > limit_)
        throw std::length_error("the picture holds more than " + std::to_string(limit_) +
                                " lines, points and texts, the most an SVG is written with; "
                                "write a PNG instead");
}

void VectorCanvas::line(const ImageLine& line) {
    count();
    image_.lines.push_back(line);
}

void VectorCanvas::point(const ImagePoint& point) {
    count();
    image_.points.push_back(point);
}

void VectorCanvas::text(const ImageText& text) {
    count();
    image_.texts.push_back(text);
}

RasterCanvas::RasterCanvas(int width, int height, const Rgba& background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c)
            pixels_[i + c] = static_cast<unsigned char>(channelByte(background[c]));
}

void RasterCanvas::blend(long x, long y, const Rgba& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(x)) *
                                4];
    const float a = std::clamp(color[3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) {
        const float src = std::clamp(color[static_cast<std::size_t>(c)], 0.0f, 1.0f) * 255.0f;
        p[c] = static_cast<unsigned char>(std::lround(src * a + p[c] * (1.0f - a)));
    }
    p[3] = 255;
}

void RasterCanvas::line(const ImageLine& source) {
    ImageLine l = source;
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

void RasterCanvas::point(const ImagePoint& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9) return;
    const long cx = static_cast<long>(std::floor(p.x)), cy = static_cast<long>(std::floor(p.y));
    for (long y = cy - 1; y <= cy + 1; ++y)
        for (long x = cx - 1; x <= cx + 1; ++x)
            blend(x, y, p.color);
}

// Liang-Barsky against the image rectangle (with a pixel of margin); false when nothing is left
// or an end is not a number.
bool RasterCanvas::clip(ImageLine& l) const {
    if (!std::isfinite(l.x0) || !std::isfinite(l.y0) || !std::isfinite(l.x1) ||
        !std::isfinite(l.y1))
        return false;
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    double t0 = 0.0, t1 = 1.0;
    if (!clipSegment(l.x0, l.y0, dx, dy, -1.0, -1.0, static_cast<double>(width_),
                     static_cast<double>(height_), t0, t1))
        return false;
    const ImageLine source = l;
    l.x0 = source.x0 + dx * t0;
    l.y0 = source.y0 + dy * t0;
    l.x1 = source.x0 + dx * t1;
    l.y1 = source.y0 + dy * t1;
    return true;
}

} // namespace refhost
