// A rendered frame: colour, alpha and depth per pixel, rows from the top.
#pragma once

#include <cstddef>
#include <vector>

namespace refhost::render {

struct FrameImage {
    int width = 0, height = 0;
    std::vector<float> rgba;  // 4 floats a pixel: linear red, green, blue, alpha (coverage)
    std::vector<float> depth; // metres along the camera's forward axis; 1e14 where nothing is

    FrameImage() = default;
    FrameImage(int w, int h)
        : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0.0f),
          depth(static_cast<std::size_t>(w) * h, 1e14f) {}
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
};

} // namespace refhost::render
