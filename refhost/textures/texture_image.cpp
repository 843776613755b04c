#include "refhost/textures/texture_image.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include <stb/stb_image.h>

#include "refhost/formats/file_input.h"
#include "refhost/formats/format_error.h"

namespace refhost {

namespace {

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
}

// Where a PNG file's chunks stop before the file says they end (a truncated download): the
// offset at which the data runs out, or 0 when every chunk up to IEND is whole.
std::size_t pngCutShortAt(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return 0;
    std::size_t at = 8;
    while (true) {
        if (bytes.size() - at < 12) return bytes.size();
        const std::uint64_t end = at + std::uint64_t{12} + bigEndian32(bytes, at);
        if (end > bytes.size()) return bytes.size();
        if (bytes.compare(at + 4, 4, "IEND") == 0) return 0;
        at = static_cast<std::size_t>(end);
    }
}

// stb_image's terse reasons in words a person can act on.
std::string decoderReason(const std::string& bytes) {
    if (const std::size_t cut = pngCutShortAt(bytes))
        return "the file is cut short at byte " + std::to_string(cut);
    const char* why = stbi_failure_reason();
    const std::string reason = why ? why : "";
    if (reason == "unknown image type")
        return "not an image of a known kind (PNG, JPEG, TGA, BMP, PSD, GIF, HDR, PIC, PNM)";
    if (reason == "outofmem") return "out of memory while decoding";
    return "the image data is damaged (" + (reason.empty() ? std::string("unreadable") : reason) +
           ")";
}

} // namespace

void TextureImage::FreeDecoded::operator()(void* pixels) const {
    stbi_image_free(pixels);
}

std::unique_ptr<TextureImage> TextureImage::load(const std::string& path, std::string& error) {
    std::string bytes;
    try {
        bytes = readInputFile(path, kMaxImageFileBytes, "image");
    } catch (const FormatError& e) {
        error = e.message();
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large to decode";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
        error = decoderReason(bytes);
        return nullptr;
    }
    // The header's claim, checked before a single pixel is decoded.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxImagePixels) {
        error = std::to_string(w) + " x " + std::to_string(h) +
                " pixels, larger than the limit of " + std::to_string(kMaxImagePixels) +
                " pixels (" + std::to_string(kMaxImageSide) + " on a side)";
        return nullptr;
    }
    const bool hdr = stbi_is_hdr_from_memory(data, size) != 0;
    Decoded pixels(hdr ? static_cast<void*>(stbi_loadf_from_memory(data, size, &w, &h, &n, 0))
                       : static_cast<void*>(stbi_load_from_memory(data, size, &w, &h, &n, 0)));
    if (!pixels) {
        error = decoderReason(bytes);
        return nullptr;
    }
    return std::unique_ptr<TextureImage>(new TextureImage(path, w, h, n, std::move(pixels), hdr));
}

TextureImage::TextureImage(std::string path, int width, int height, int channels,
                           std::vector<std::uint8_t> pixels)
    : path_(std::move(path)), name_(fileName(path_)), width_(width), height_(height),
      channels_(channels), ownBytes_(std::move(pixels)), bytes_(ownBytes_.data()) {}

TextureImage::TextureImage(std::string path, int width, int height, int channels,
                           std::vector<float> pixels)
    : path_(std::move(path)), name_(fileName(path_)), width_(width), height_(height),
      channels_(channels), ownFloats_(std::move(pixels)), floats_(ownFloats_.data()) {}

TextureImage::TextureImage(std::string path, int width, int height, int channels, Decoded pixels,
                           bool hdr)
    : path_(std::move(path)), name_(fileName(path_)), width_(width), height_(height),
      channels_(channels), decoded_(std::move(pixels)) {
    if (hdr)
        floats_ = static_cast<const float*>(decoded_.get());
    else
        bytes_ = static_cast<const std::uint8_t*>(decoded_.get());
}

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
