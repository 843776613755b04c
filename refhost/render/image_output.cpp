#include "refhost/render/image_output.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <half.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"

namespace refhost::render {

namespace {

// An OpenEXR output stream into a string.
class StringStream : public Imf::OStream {
public:
    StringStream() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        const std::size_t end = static_cast<std::size_t>(pos_) + static_cast<std::size_t>(n);
        if (bytes.size() < end) bytes.resize(end);
        std::memcpy(bytes.data() + pos_, c, static_cast<std::size_t>(n));
        pos_ = end;
    }
    uint64_t tellp() override { return pos_; }
    void seekp(uint64_t pos) override { pos_ = pos; }
    std::string bytes;

private:
    uint64_t pos_ = 0;
};

void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

unsigned char to8Bit(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

} // namespace

ImageKind imageKindOf(const std::filesystem::path& path) {
    std::string e = path.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (e == ".png") return ImageKind::Png;
    if (e == ".exr") return ImageKind::Exr;
    throw FormatError(path.string(), "", "unknown image type \"" + e + "\" (use .png or .exr)");
}

std::string encodePng(const FrameImage& image, PngChannels channels) {
    const std::size_t n = channels == PngChannels::Rgba ? 4 : 3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(image.width) * image.height * n);
    for (std::size_t i = 0; i < pixels.size() / n; ++i)
        for (std::size_t c = 0; c < n; ++c)
            pixels[n * i + c] = to8Bit(image.rgba[4 * i + c]);
    std::string bytes;
    const int stride = image.width * static_cast<int>(n);
    if (!stbi_write_png_to_func(appendBytes, &bytes, image.width, image.height,
                                static_cast<int>(n), pixels.data(), stride))
        throw FormatError("", "", "the PNG encoder failed");
    return bytes;
}

std::string encodeExr(const FrameImage& image, bool floatColour) {
    const int w = image.width, h = image.height;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    const Imf::PixelType colourType = floatColour ? Imf::FLOAT : Imf::HALF;
    Imf::Header header(w, h);
    for (const char* c : {"R", "G", "B", "A"})
        header.channels().insert(c, Imf::Channel(colourType));
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    // A half holds at most 65504: a brighter colour (a light seen directly, a hot highlight) is
    // clamped to that, as compositing tools expect, rather than rounded to infinity.
    constexpr float kHalfMax = 65504.0f;
    std::vector<half> halves(floatColour ? 0 : n * 4);
    for (std::size_t i = 0; i < halves.size(); ++i)
        halves[i] = half(std::clamp(image.rgba[i], -kHalfMax, kHalfMax));
    Imf::FrameBuffer fb;
    const char* names[4] = {"R", "G", "B", "A"};
    for (std::size_t c = 0; c < 4; ++c) {
        char* base = floatColour ? const_cast<char*>(reinterpret_cast<const char*>(&image.rgba[c]))
                                 : reinterpret_cast<char*>(&halves[c]);
        const std::size_t size = floatColour ? sizeof(float) : sizeof(half);
        fb.insert(names[c], Imf::Slice(colourType, base, 4 * size, 4 * size * static_cast<std::size_t>(w)));
    }
    fb.insert("Z", Imf::Slice(Imf::FLOAT, const_cast<char*>(reinterpret_cast<const char*>(image.depth.data())),
                              sizeof(float), sizeof(float) * static_cast<std::size_t>(w)));
    StringStream stream;
    {
        Imf::OutputFile file(stream, header);
        file.setFrameBuffer(fb);
        file.writePixels(h);
    }
    return stream.bytes;
}

void writeImage(const std::filesystem::path& path, const FrameImage& image,
                const ImageEncoding& encoding) {
    const ImageKind kind = imageKindOf(path);
    std::string bytes;
    try {
        bytes = kind == ImageKind::Png
                    ? encodePng(image, encoding.pngAlpha ? PngChannels::Rgba : PngChannels::Rgb)
                    : encodeExr(image, encoding.floatExr);
    } catch (const FormatError&) {
        throw;
    } catch (const std::exception& e) {
        throw FormatError(path.string(), "", std::string("cannot encode the image: ") + e.what());
    }
    writeFileReplacing(path, bytes);
}

} // namespace refhost::render
