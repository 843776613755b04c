// Rendered frames written to disk: PNG (8-bit RGB, or RGBA on request) or OpenEXR (colour and
// alpha as half or float, depth as float channel Z), chosen by the file's extension. Both hold the
// renderer's own linear values, with no display transform: PNG only clamps them to 0..1 and
// rounds them to 8 bits. Every image is
// encoded in memory and written through writeFileReplacing, so a failed or interrupted write
// never leaves a broken file under the final name.
#pragma once

#include <filesystem>
#include <string>

#include "refhost/render/frame_image.h"

namespace refhost::render {

enum class ImageKind { Png, Exr };

// The kind of `path` by its extension (.png, .exr; any case); throws FormatError naming the path
// for any other extension.
ImageKind imageKindOf(const std::filesystem::path& path);

enum class PngChannels { Rgb, Rgba };

// Linear colour (and with Rgba the alpha, coverage) clamped to 0..1 and rounded to 8 bits; depth
// is not kept. The colour is written as rendered (the backdrop included where coverage is partial
// or none), not divided by alpha.
std::string encodePng(const FrameImage& image, PngChannels channels = PngChannels::Rgb);
// Channels R, G, B, A (half, or float with `floatColour`) and Z (float, depth in metres).
std::string encodeExr(const FrameImage& image, bool floatColour);

struct ImageEncoding {
    bool floatExr = false; // EXR colour and alpha as float instead of half
    bool pngAlpha = false; // PNG as RGBA instead of RGB
};

// Encodes by the extension and writes; throws FormatError naming the path.
void writeImage(const std::filesystem::path& path, const FrameImage& image,
                const ImageEncoding& encoding = {});

} // namespace refhost::render
