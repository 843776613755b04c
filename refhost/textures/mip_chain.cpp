/*
 * Builds a chain of ever smaller copies of an image and reads any of them by level number. The
 * constructor makes each level out of the one before through pixel(), which hides whether a level
 * lives in the image or in reduced_. Full-size pixels are never copied, so level n sits at index n
 * - 1. The accessors don't check the level or the coordinates against the stored levels.
 */
#include "refhost/textures/mip_chain.h"

#include <cstddef>
#include <utility>

namespace refhost {

MipChain::MipChain(const TextureImage& image) : image_(&image) {
    int w = image.width(), h = image.height();
    int level = 0;
    while (w > 1 || h > 1) {
        Level next;
        // Rounding up keeps an odd last column or row: 5 x 3 becomes 3 x 2, then 2 x 1, then 1 x
        // 1.
        next.width = (w + 1) / 2;
        next.height = (h + 1) / 2;
        next.pixels.resize(static_cast<std::size_t>(next.width) * next.height);
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x) {
                // The pixels of the level above that this one covers: two by two, fewer at an
                // odd edge, so no pixel counts twice and none beyond the image counts.
                std::array<float, 4> sum{};
                int count = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx, sy = 2 * y + dy;
                        if (sx >= w || sy >= h) continue;
                        const std::array<float, 4> p = pixel(level, sx, sy);
                        for (std::size_t c = 0; c < 4; ++c)
                            sum[c] += p[c];
                        ++count;
                    }
                // count is at least 1, as 2 * x < w and 2 * y < h hold for every x and y here.
                for (float& c : sum)
                    c /= static_cast<float>(count);
                next.pixels[static_cast<std::size_t>(y) * next.width + x] = sum;
            }
        // Storing the level and raising `level` go together: the next round's pixel(level, ...)
        // reads the one just stored.
        reduced_.push_back(std::move(next));
        w = reduced_.back().width;
        h = reduced_.back().height;
        ++level;
    }
}

int MipChain::width(int level) const {
    return level == 0 ? image_->width() : reduced_[static_cast<std::size_t>(level - 1)].width;
}

int MipChain::height(int level) const {
    return level == 0 ? image_->height() : reduced_[static_cast<std::size_t>(level - 1)].height;
}

std::array<float, 4> MipChain::pixel(int level, int x, int y) const {
    if (level == 0) return image_->pixel(x, y);
    const Level& l = reduced_[static_cast<std::size_t>(level - 1)];
    return l.pixels[static_cast<std::size_t>(y) * l.width + x];
}

} // namespace refhost
