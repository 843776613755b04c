// Rendered frames written to disk: PNG (8-bit RGB, as seen) or OpenEXR (colour and alpha as
// half or float, depth as float channel Z), chosen by the file's extension. Every image is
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

// Linear colour clamped to 0..1 and rounded to 8 bits; alpha and depth are not kept.
std::string encodePng(const FrameImage& image);
// Channels R, G, B, A (half, or float with `floatColour`) and Z (float, depth in metres).
std::string encodeExr(const FrameImage& image, bool floatColour);

// Encodes by the extension and writes; throws FormatError naming the path.
void writeImage(const std::filesystem::path& path, const FrameImage& image,
                bool floatColour = false);

} // namespace refhost::render
