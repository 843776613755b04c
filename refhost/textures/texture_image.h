// A still image as textures and the image list read it: 8-bit images stay 8-bit, high dynamic
// range images are kept as floats. Immutable once made, so any number of render threads may read
// it at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace refhost {

// The largest image the host decodes: 128 Mpixels, a 16384 x 8192 environment map (16K
// equirectangular, the largest in common use), at most 32768 on a side. An 8-bit RGBA image that
// large holds 512 MiB, a float RGB one 1.5 GiB. The size is read from the file's header and
// checked before any pixel is decoded, so a small file that claims a huge size costs nothing.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 27;
inline constexpr int kMaxImageSide = 32768;
// The largest image file read (compressed data never needs more than this for the pixel limit).
inline constexpr std::uintmax_t kMaxImageFileBytes = std::uintmax_t{512} << 20;

class TextureImage {
public:
    // Reads `path` (any format stb_image reads: PNG, JPEG, TGA, BMP, PSD, GIF, HDR, PIC, PNM):
    // the file is read once, its size checked against the limits above, the pixels decoded once
    // and kept in the decoder's own buffer (no second copy). Null on failure, with the reason in
    // `error` as a person reads it ("11000 x 16000 pixels, larger than the limit of ...", "cut
    // short at byte 812", "not an image: ...").
    static std::unique_ptr<TextureImage> load(const std::string& path, std::string& error);
    // An 8-bit image from `pixels` (width * height * channels bytes, rows top to bottom;
    // channels 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA).
    TextureImage(std::string path, int width, int height, int channels,
                 std::vector<std::uint8_t> pixels);
    // A floating-point image (same layout, linear values).
    TextureImage(std::string path, int width, int height, int channels, std::vector<float> pixels);
    TextureImage(const TextureImage&) = delete; // the pixel pointers point into this object
    TextureImage& operator=(const TextureImage&) = delete;

    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; } // file name without folders
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    bool isHdr() const { return floats_ != nullptr; }
    bool isColor() const { return channels_ >= 3; }
    bool hasAlpha() const { return channels_ == 2 || channels_ == 4; }

    // Pixel (x, y), x from the left, y from the top, as red, green, blue, alpha in 0..1 (8-bit)
    // or linear values (HDR, colour may exceed 1). Outside the image: (0, 0, 0, 0).
    std::array<float, 4> pixel(int x, int y) const;
    // The stored 8-bit values of (x, y) as red, green, blue, alpha (alpha 255 without an alpha
    // channel); HDR values are clamped to 0..1 and scaled. Outside: all 0.
    std::array<std::uint8_t, 4> pixel8(int x, int y) const;

private:
    struct FreeDecoded {
        void operator()(void* pixels) const;
    };
    using Decoded = std::unique_ptr<void, FreeDecoded>;
    TextureImage(std::string path, int width, int height, int channels, Decoded pixels, bool hdr);

    std::string path_, name_;
    int width_ = 0, height_ = 0, channels_ = 0;
    // The pixels live in one of these; bytes_ or floats_ points at them.
    std::vector<std::uint8_t> ownBytes_;
    std::vector<float> ownFloats_;
    Decoded decoded_;
    const std::uint8_t* bytes_ = nullptr;
    const float* floats_ = nullptr;
};

} // namespace refhost
