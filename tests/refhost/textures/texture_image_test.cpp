// Loading image files: the size a header claims is checked before anything is decoded, and a
// file that cannot be read says what is wrong with it in words a user can act on.
#include "refhost/textures/texture_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/texture_blocks.h"

namespace refhost {
namespace {

using ::testing::HasSubstr;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TextureImage, BadFilesAreRefusedWithTheirReasonBeforeDecoding) {
    test::TempFolder dir;
    const std::filesystem::path good =
        dir.png("good.png", 4, 4, 3, std::vector<std::uint8_t>(48, 200));
    const std::string goodBytes = readAll(good);
    // 16384 x 16384 RGBA in 68 bytes: IHDR, a tiny IDAT, IEND.
    static const char kHugePng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x40\x00\x00\x00"
        "\x40\x00\x08\x06\x00\x00\x00\xa9\xc8\x10\x84\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63"
        "\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
        "\x60\x82";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"radiance.png", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16000 +X 11000\n",
         "11000 x 16000 pixels, larger than the limit of 134217728 pixels"},
        {"huge.png", std::string(kHugePng, sizeof kHugePng - 1),
         "16384 x 16384 pixels, larger than the limit"},
        {"cut.png", goodBytes.substr(0, 50), "the file is cut short at byte 50"},
        {"notes.png", "just some text", "not an image of a known kind"},
        {"empty.png", "", "not an image of a known kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.path() / c.name, c.bytes);
        std::string error;
        EXPECT_EQ(TextureImage::load((dir.path() / c.name).string(), error), nullptr);
        EXPECT_THAT(error, HasSubstr(c.reason));
    }
    std::string error;
    const auto image = TextureImage::load(good.string(), error);
    ASSERT_NE(image, nullptr) << error;
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->pixel8(3, 3), (std::array<std::uint8_t, 4>{200, 200, 200, 255}));
}

} // namespace
} // namespace refhost
