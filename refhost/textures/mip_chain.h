// The reduced copies of an image that filtered lookups read when a spot covers many of its
// pixels: level 0 is the image itself, each further level halves the width and the height
// (rounding up) down to 1 x 1, every pixel the plain average of the (up to) four pixels of the
// level above it that it covers. Built once per prepared layer; immutable, so render threads read
// it at once without locks.
#pragma once

#include <array>
#include <vector>

#include "refhost/textures/texture_image.h"

namespace refhost {

class MipChain {
public:
    // Every level of `image` below the full size; `image` must outlive the chain.
    explicit MipChain(const TextureImage& image);

    // Levels, the full-size image included (1 for a 1 x 1 image).
    int levels() const { return static_cast<int>(reduced_.size()) + 1; }
    int width(int level) const;
    int height(int level) const;
    // Pixel (x, y) of `level` (0 <= x < width, 0 <= y < height) as TextureImage::pixel gives it.
    std::array<float, 4> pixel(int level, int x, int y) const;

private:
    struct Level {
        int width = 0, height = 0;
        std::vector<std::array<float, 4>> pixels; // rows top to bottom
    };
    const TextureImage* image_;
    std::vector<Level> reduced_; // levels 1, 2, ...
};

} // namespace refhost
