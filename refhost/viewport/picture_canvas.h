// Where a viewport picture goes as it is drawn: lines, points and texts in pixel coordinates
// (origin at the top left, y down), one at a time in drawing order. A picture of a million
// instances is then drawn straight into its pixels instead of being kept line by line.
#pragma once

#include <cstddef>
#include <vector>

#include "refhost/viewport/viewport_image.h"

namespace refhost {

// A colour channel (0..1, clamped) as a byte.
int channelByte(float value);

class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    virtual void line(const ImageLine& line) = 0;
    virtual void point(const ImagePoint& point) = 0;
    virtual void text(const ImageText& text) = 0;
};

// Keeps what is drawn as a ViewportImage (the SVG form), up to `limit` elements (lines, points
// and texts together); the element past the limit throws std::length_error, so that a scene too
// big for a vector picture fails at once rather than after using all memory.
class VectorCanvas : public PictureCanvas {
public:
    // Enough for a full preview of about 70,000 bounding boxes; a picture this size is an SVG of
    // about 100 MB.
    static constexpr std::size_t kDefaultLimit = 1'000'000;

    VectorCanvas(int width, int height, std::size_t limit = kDefaultLimit);
    void line(const ImageLine& line) override;
    void point(const ImagePoint& point) override;
    void text(const ImageText& text) override;

    const ViewportImage& image() const { return image_; }
    ViewportImage take() { return std::move(image_); }

private:
    void count();

    ViewportImage image_;
    std::size_t limit_;
    std::size_t elements_ = 0;
};

// Draws straight into width x height RGBA pixels (rows from the top), in drawing order, over the
// image's background: lines one pixel wide, clipped to the picture, blended with their alpha, a
// dotted line lighting two pixels of every four along its major axis; points as 3 x 3 squares;
// texts left out. Memory is the pixels alone, however much is drawn.
class RasterCanvas : public PictureCanvas {
public:
    // Throws std::bad_alloc when the pixels cannot be had (at most 16384 x 16384 is asked by the
    // preview: 1 GiB).
    RasterCanvas(int width, int height, const Rgba& background);
    void line(const ImageLine& line) override;
    void point(const ImagePoint& point) override;
    void text(const ImageText&) override {}

    int width() const { return static_cast<int>(width_); }
    int height() const { return static_cast<int>(height_); }
    std::vector<unsigned char> take() { return std::move(pixels_); }

private:
    void blend(long x, long y, const Rgba& color);
    bool clip(ImageLine& line) const;

    long width_, height_;
    std::vector<unsigned char> pixels_;
};

} // namespace refhost
