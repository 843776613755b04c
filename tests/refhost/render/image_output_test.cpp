// Written images read back with the values written: PNG colour, EXR colour, alpha and depth.
#include "refhost/render/image_output.h"

#include <ImfArray.h>
#include <ImfFrameBuffer.h>
#include <ImfInputFile.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>

#include "refhost/formats/format_error.h"

namespace refhost::render {
namespace {

namespace fs = std::filesystem;

FrameImage twoPixels() {
    FrameImage f(2, 1);
    f.rgba = {0.25f, 0.5f, 1.0f, 1.0f, 2.0f, -1.0f, 0.0f, 0.5f};
    f.depth = {3.5f, 1e14f};
    return f;
}

fs::path scratch(const char* name) {
    return fs::temp_directory_path() / ("varnix_image_" + std::to_string(::getpid()) + name);
}

TEST(ImageOutput, PngReadsBackAsEightBitColour) {
    const std::string bytes = encodePng(twoPixels());
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &w, &h, &n, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    const unsigned char expected[6] = {64, 128, 255, 255, 0, 0}; // clamped to 0..1
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    stbi_image_free(p);
}

TEST(ImageOutput, RgbaPngReadsBackWithItsAlpha) {
    const fs::path path = scratch("_rgba.png");
    writeImage(path, twoPixels(), {.pngAlpha = true});
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 4); // the file itself holds four channels
    const unsigned char expected[8] = {64, 128, 255, 255, 255, 0, 0, 128};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    stbi_image_free(p);
    fs::remove(path);
}

TEST(ImageOutput, ExrReadsBackColourAlphaAndDepth) {
    for (bool floatColour : {false, true}) {
        const fs::path path = scratch(floatColour ? "_f.exr" : "_h.exr");
        writeImage(path, twoPixels(), {.floatExr = floatColour});
        Imf::InputFile in(path.c_str());
        float rgbaz[5][2];
        Imf::FrameBuffer fb;
        const char* names[5] = {"R", "G", "B", "A", "Z"};
        for (int c = 0; c < 5; ++c)
            fb.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(rgbaz[c]),
                                           sizeof(float), 2 * sizeof(float)));
        in.setFrameBuffer(fb);
        in.readPixels(0, 0);
        EXPECT_EQ(rgbaz[0][0], 0.25f);
        EXPECT_EQ(rgbaz[1][0], 0.5f);
        EXPECT_EQ(rgbaz[3][1], 0.5f);
        EXPECT_EQ(rgbaz[0][1], 2.0f); // EXR keeps values above 1
        EXPECT_EQ(rgbaz[4][0], 3.5f);
        EXPECT_EQ(rgbaz[4][1], 1e14f);
        fs::remove(path);
    }
}

// Half floats end at 65504: brighter colours are clamped there, not written as infinity; float
// colour keeps them.
TEST(ImageOutput, HalfExrClampsColourToTheLargestHalf) {
    FrameImage f(1, 1);
    f.rgba = {1e6f, -1e6f, 70000.0f, 1.0f};
    f.depth = {1.0f};
    for (bool floatColour : {false, true}) {
        const fs::path path = scratch(floatColour ? "_bright_f.exr" : "_bright_h.exr");
        writeImage(path, f, {floatColour, false});
        Imf::InputFile in(path.c_str());
        float rgb[3];
        Imf::FrameBuffer fb;
        const char* names[3] = {"R", "G", "B"};
        for (int c = 0; c < 3; ++c)
            fb.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&rgb[c]),
                                           sizeof(float), sizeof(float)));
        in.setFrameBuffer(fb);
        in.readPixels(0, 0);
        const float expected[3] = {floatColour ? 1e6f : 65504.0f, floatColour ? -1e6f : -65504.0f,
                                   floatColour ? 70000.0f : 65504.0f};
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rgb[c], expected[c]) << floatColour << " " << c;
        fs::remove(path);
    }
}

TEST(ImageOutput, UnknownExtensionAndMissingFolderLeaveNoFile) {
    EXPECT_THROW(writeImage(scratch(".tga"), twoPixels()), FormatError);
    const fs::path missing = scratch("_missing") / "out.png";
    EXPECT_THROW(writeImage(missing, twoPixels()), FormatError);
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace refhost::render
