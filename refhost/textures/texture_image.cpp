#include "refhost/textures/texture_image.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <stb/stb_image.h>

namespace refhost {

namespace {

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Free stb's buffer when leaving scope.
struct StbBuffer {
    void* data;
    ~StbBuffer() { stbi_image_free(data); }
};

} // namespace

std::unique_ptr<TextureImage> TextureImage::load(const std::string& path, std::string& error) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable image";
        return nullptr;
    }
    const std::size_t count =
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(n);
    if (stbi_is_hdr(path.c_str())) {
        StbBuffer buffer{stbi_loadf(path.c_str(), &w, &h, &n, 0)};
        if (!buffer.data) {
            const char* why = stbi_failure_reason();
            error = why ? why : "unreadable image";
            return nullptr;
        }
        const float* f = static_cast<const float*>(buffer.data);
        return std::make_unique<TextureImage>(path, w, h, n, std::vector<float>(f, f + count));
    }
    StbBuffer buffer{stbi_load(path.c_str(), &w, &h, &n, 0)};
    if (!buffer.data) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unreadable image";
        return nullptr;
    }
    const auto* b = static_cast<const std::uint8_t*>(buffer.data);
    return std::make_unique<TextureImage>(path, w, h, n, std::vector<std::uint8_t>(b, b + count));
}

TextureImage::TextureImage(std::string path, int width, int height, int channels,
                           std::vector<std::uint8_t> pixels)
    : path_(std::move(path)), name_(fileName(path_)), width_(width), height_(height),
      channels_(channels), bytes_(std::move(pixels)) {}

TextureImage::TextureImage(std::string path, int width, int height, int channels,
                           std::vector<float> pixels)
    : path_(std::move(path)), name_(fileName(path_)), width_(width), height_(height),
      channels_(channels), floats_(std::move(pixels)) {}

std::array<float, 4> TextureImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0.0f, 0.0f, 0.0f, 0.0f};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           static_cast<std::size_t>(channels_);
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < channels_ && i < 4; ++i)
        c[i] = isHdr() ? floats_[at + i] : bytes_[at + i] / 255.0f;
    switch (channels_) {
    case 1:
        return {c[0], c[0], c[0], 1.0f};
    case 2:
        return {c[0], c[0], c[0], c[1]};
    case 3:
        return {c[0], c[1], c[2], 1.0f};
    default:
        return {c[0], c[1], c[2], c[3]};
    }
}

std::array<std::uint8_t, 4> TextureImage::pixel8(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::array<float, 4> p = pixel(x, y);
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(std::clamp(p[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    return out;
}

} // namespace refhost
