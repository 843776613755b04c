#include <gtest/gtest.h>

#include "refhost/formats/format_error.h"
#include "refhost/textures/texture_block_decoder.h"
#include "refhost/textures/texture_builder.h"
#include "tests/support/texture_blocks.h"

namespace refhost {
namespace {

using test::BlockFields;
using test::makeBlock;

TEST(TextureLayerDecode, ImageBlockKeepsEveryField) {
    BlockFields s;
    s.blend = 7;
    s.opacity = 0.25f;
    s.invert = true;
    s.center = {1, 2, 3};
    s.size = {0.5f, 2, 4};
    s.rotation = {0.5f, 0, -0.25f};
    s.csys = 1;
    s.projection = 5;
    s.axis = 1;
    s.clip = 300000; // a four-byte index
    s.wrapU = 2;
    s.wrapV = 3;
    s.wrapW = 3;
    s.wrapH = 2;
    s.uvMap = "Texture UV";
    s.pixelBlending = false;
    const TextureLayer l = decodeTextureLayer(makeBlock(s), "Skin", 1);

    EXPECT_EQ(l.kind, TextureLayer::Kind::Image);
    EXPECT_EQ(l.channel, "BaseColor");
    EXPECT_TRUE(l.enabled);
    EXPECT_EQ(l.blend, TextureBlend::Additive);
    EXPECT_DOUBLE_EQ(l.opacity, 0.25);
    EXPECT_TRUE(l.invert);
    EXPECT_EQ(l.mapping.center, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(l.mapping.size, (std::array<double, 3>{0.5, 2, 4}));
    EXPECT_EQ(l.mapping.rotation, (std::array<double, 3>{0.5, 0, -0.25}));
    EXPECT_TRUE(l.mapping.worldCoordinates);
    EXPECT_EQ(l.projection, TextureProjection::UV);
    EXPECT_EQ(l.axis, 1);
    EXPECT_EQ(l.clipIndex, 300000u);
    EXPECT_EQ(l.wrapU, TextureWrap::Mirror);
    EXPECT_EQ(l.wrapV, TextureWrap::Edge);
    EXPECT_DOUBLE_EQ(l.wrapWidth, 3);
    EXPECT_DOUBLE_EQ(l.wrapHeight, 2);
    EXPECT_EQ(l.uvMap, "Texture UV");
    EXPECT_FALSE(l.pixelBlending);
}

TEST(TextureLayerDecode, ProceduralBlockKeepsFunctionAndValue) {
    BlockFields s;
    s.type = fourCC("PROC");
    s.channel = "BUMP";
    s.procedure = "Fractal Noise";
    s.value = {0.75f};
    s.procedureParams = {4.0f, 2.0f};
    const TextureLayer l = decodeTextureLayer(makeBlock(s), "Skin", 1);
    EXPECT_EQ(l.kind, TextureLayer::Kind::Procedural);
    EXPECT_EQ(l.channel, "Bump");
    EXPECT_EQ(l.procedure, "Fractal Noise");
    EXPECT_EQ(l.procedureData.size(), 8u);
    EXPECT_EQ(l.value, (std::array<double, 3>{0.75, 0.75, 0.75}));
}

// Damaged blocks: cut short, or holding values the format does not define. Each fails with a
// message naming the surface and the layer, never reading past the bytes.
TEST(TextureLayerDecode, DamagedBlocksNameSurfaceAndLayer) {
    const TextureBlock good = makeBlock(BlockFields{});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        const char* mentions;
    };
    std::vector<Case> cases;
    for (std::size_t cut :
         {std::size_t{3}, std::size_t{10}, good.data.size() / 2, good.data.size() - 1})
        cases.push_back({"cut short", {good.data.begin(), good.data.begin() + cut}, ""});
    {
        BlockFields s;
        s.projection = 9;
        cases.push_back({"unknown projection", makeBlock(s).data, "projection 9"});
    }
    {
        BlockFields s;
        s.wrapU = 4;
        cases.push_back({"unknown wrap", makeBlock(s).data, "wrap mode 4"});
    }
    {
        BlockFields s;
        s.blend = 8;
        cases.push_back({"unknown blend", makeBlock(s).data, "blend type 8"});
    }
    for (const Case& c : cases) {
        TextureBlock b;
        b.data = c.data;
        try {
            decodeTextureLayer(b, "Skin", 3);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FormatError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("surface \"Skin\", texture layer 3"), std::string::npos)
                << c.what << ": " << text;
            EXPECT_NE(text.find(c.mentions), std::string::npos) << c.what << ": " << text;
        }
    }
}

TEST(TextureLayerDecode, ChannelLayersInFileOrderCountAllBlocks) {
    Surface s = Surface::withDefaults("Skin");
    BlockFields bump;
    bump.channel = "BUMP";
    bump.type = fourCC("PROC");
    s.blocks.push_back(makeBlock(bump));
    BlockFields first;
    first.clip = 1;
    s.blocks.push_back(makeBlock(first));
    BlockFields second;
    second.clip = 2;
    s.blocks.push_back(makeBlock(second));
    const auto layers = decodeChannelLayers(s, "BaseColor");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].clipIndex, 1u);
    EXPECT_EQ(layers[1].clipIndex, 2u);

    s.blocks[2].data.resize(s.blocks[2].data.size() - 6);
    try {
        decodeChannelLayers(s, "BaseColor");
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("texture layer 3"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace refhost
