#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "refhost/formats/byte_sink.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_reader.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/scene/mesh_factory.h"
#include "tests/refhost/formats/mesh_compare.h"

namespace refhost {
namespace {

namespace sc = surface_channel;
using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kSamples = VARNIX_SAMPLES_DIR;

// An envelope as ENVL stores it after its index: two linear keys, repeat after the last.
Bytes envelopeData() {
    ByteSink s;
    for (auto [time, value] : {std::pair{0.0f, 0.25f}, std::pair{1.0f, 0.75f}}) {
        s.begin(fourCC("KEY "), true);
        s.f4(time);
        s.f4(value);
        s.end();
        s.begin(fourCC("SPAN"), true);
        s.id4(fourCC("LINE"));
        s.end();
    }
    s.begin(fourCC("POST"), true);
    s.u2(2);
    s.end();
    return s.take();
}

// Two layers (the second a child of the first), every polygon type run, tags, vertex maps with
// discontinuous values, an envelope, a clip and surfaces with channels and a shader block.
ObjectMesh richMesh() {
    ObjectMesh m = unitCube(2.0, "Red");
    MeshLayer& body = m.layers[0];
    body.name = "Body";
    body.pivot = {0.5f, 0.0f, -0.25f};
    body.flags = 1;
    body.polygons[0].part = "Lid";
    body.polygons[2].smoothingGroup = 3;
    body.polygons[4].type = polygon_type::kSubd;
    body.polygons[5].type = polygon_type::kSubd;
    body.polygons[5].flags = 5;
    MeshPolygon patch;
    patch.type = polygon_type::kPatch;
    patch.vertices = {0, 1, 3};
    patch.surface = "Blue";
    body.polygons.push_back(patch);
    VertexMap& w = body.vertexMap(vmap_type::kWeight, "Density", 1);
    w.pointValues[0] = {0.5f};
    w.pointValues[7] = {1.0f};
    VertexMap& uv = body.vertexMap(vmap_type::kUv, "UV", 2);
    for (std::uint32_t p = 0; p < 8; ++p)
        uv.pointValues[p] = {static_cast<float>(p) * 0.125f, 1.0f - static_cast<float>(p) * 0.125f};
    uv.polygonValues[{1, 3}] = {0.2f, 0.3f};
    uv.polygonValues[{4, 5}] = {0.9f, 0.1f};
    VertexMap& rgba = body.vertexMap(vmap_type::kRgba, "Paint", 4);
    rgba.pointValues[2] = {1.0f, 0.5f, 0.25f, 1.0f};

    ObjectMesh grid = gridMesh(3, 2, 0.5, "Blue");
    MeshLayer child = grid.layers[0];
    child.number = 2;
    child.parent = 1;
    child.name = "Child";
    m.layers.push_back(child);

    Surface& red = m.ensureSurface("Red");
    red.setColor(sc::kBaseColor, 1.0, 0.0, 0.0);
    red.setScalar(sc::kDiffuse, 0.8);
    red.channel(sc::kDiffuse)->envelopeIndex = 1;
    red.options[sc::kSidedness] = 3;
    red.vertexColorMap = "Paint";
    red.vertexColorMapType = vmap_type::kRgba;
    red.setScalar(sc::kVertexColoring, 0.5);
    red.blocks.push_back(lwo2::makeShaderBlock("Varnix", {1, 2, 3, 4, 5}));
    Surface& blue = m.ensureSurface("Blue");
    blue.setColor(sc::kBaseColor, 0.0, 0.0, 1.0);
    blue.setScalar(sc::kIor, 1.5);
    blue.reflectionClip = 1; // spherical images (RIMG, TIMG)
    blue.refractionClip = 1;
    m.envelopes.push_back({1, envelopeData()});
    m.clips.push_back({1, "Images/wood.png", {}});
    return m;
}

// New saved state for a shader block: the header, the server name and every other sub-chunk
// stay, odd and even data lengths alike; a block without FUNC is refused unchanged.
TEST(Lwo2ShaderBlock, ReplacingTheFunctionDataKeepsTheRest) {
    for (const Bytes& data : {Bytes{}, Bytes{9}, Bytes{9, 8, 7, 6, 5, 4}}) {
        TextureBlock block = lwo2::makeShaderBlock("Varnix", {1, 2, 3}, "\x81");
        // An opacity sub-chunk after FUNC, as other writers put it there.
        ByteSink extra;
        extra.begin(fourCC("OPAC"), true);
        extra.u2(0);
        extra.f4(0.5f);
        extra.end();
        const Bytes opacity = extra.take();
        block.data.insert(block.data.end(), opacity.begin(), opacity.end());
        const TextureBlock before = block;

        lwo2::replaceShaderFunction(block, data);
        std::string server;
        Bytes got;
        ASSERT_TRUE(lwo2::shaderFunction(block, server, got));
        EXPECT_EQ(server, "Varnix");
        EXPECT_EQ(got, data);
        EXPECT_TRUE(std::equal(opacity.rbegin(), opacity.rend(), block.data.rbegin()));
        TextureBlock header;
        header.data = block.data;
        lwo2::decodeBlockHeader(header, ByteCursor(header.data, ""));
        EXPECT_EQ(header.ordinal, before.ordinal);
        EXPECT_EQ(header.channel, before.channel);
        EXPECT_EQ(header.enabled, before.enabled);
    }
    TextureBlock noFunction = lwo2::makeShaderBlock("Varnix", {1});
    const std::string func = "FUNC";
    const auto at =
        std::search(noFunction.data.begin(), noFunction.data.end(), func.begin(), func.end());
    ASSERT_NE(at, noFunction.data.end());
    noFunction.data.erase(at, noFunction.data.end()); // the header alone
    const Bytes kept = noFunction.data;
    EXPECT_THROW(lwo2::replaceShaderFunction(noFunction, {1, 2}), FormatError);
    EXPECT_EQ(noFunction.data, kept);
}

TEST(Lwo2Sample, SimpleCubeLoads) {
    std::filesystem::path file = kSamples / "simple_cube.lwo";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the checked-in sample is missing: " << file;
    ObjectMesh m = loadLwo2(file);
    ASSERT_EQ(m.layers.size(), 1u);
    const MeshLayer& l = m.layers[0];
    EXPECT_EQ(l.number, 1);
    EXPECT_EQ(l.parent, -1);
    ASSERT_EQ(l.points.size(), 8u);
    EXPECT_FLOAT_EQ(l.points[0].x, -1.45f);
    EXPECT_FLOAT_EQ(l.points[0].z, -1.2f);
    EXPECT_FLOAT_EQ(l.points[7].y, 1.9f);
    ASSERT_EQ(l.polygons.size(), 6u);
    EXPECT_EQ(l.polygons[1].vertices, (std::vector<std::uint32_t>{0, 4, 5, 1}));
    for (const MeshPolygon& p : l.polygons) {
        EXPECT_EQ(p.type, polygon_type::kFace);
        EXPECT_EQ(p.surface, "Default");
    }
    const Surface* s = m.surface("Default");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(s->channel(sc::kBaseColor)->value[1]), 0.7843137f);
    EXPECT_EQ(s->scalar(sc::kDiffuse, 0.0), 1.0);
}

TEST(Lwo2RoundTrip, ReadWriteReadKeepsEveryValue) {
    ObjectMesh original = richMesh();
    Bytes first = writeLwo2(original);
    ObjectMesh read = readLwo2(first, "rich.lwo");
    // Everything the mesh holds comes back; the clip's bytes are synthesised on writing and the
    // envelope is decoded on reading.
    ObjectMesh expected = original;
    expected.clips[0].data = read.clips[0].data;
    expected.surface("Red")->channel(sc::kDiffuse)->envelopes =
        read.surface("Red")->channel(sc::kDiffuse)->envelopes;
    test::expectSameMesh(expected, read);
    // Writing what was read gives the very same file.
    EXPECT_EQ(writeLwo2(read), first);

    EXPECT_EQ(read.clips[0].stillImage, "Images/wood.png");
    const Surface& red = *read.surface("Red");
    ASSERT_TRUE(red.channel(sc::kDiffuse)->envelopes[0].has_value());
    EXPECT_FLOAT_EQ(static_cast<float>(red.scalar(sc::kDiffuse, 0.5)), 0.5f);
    std::string server;
    Bytes data;
    ASSERT_TRUE(lwo2::shaderFunction(red.blocks[0], server, data));
    EXPECT_EQ(server, "Varnix");
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(red.blocks[0].blockType, fourCC("SHDR"));
    EXPECT_EQ(red.blocks[0].channel, sc::kBaseColor);
}

TEST(Lwo2RoundTrip, LongIndicesUseFourBytes) {
    ObjectMesh m = gridMesh(300, 300, 0.1); // 90000 points: indices past 0xFF00 need four bytes
    ObjectMesh read = readLwo2(writeLwo2(m), "big.lwo");
    test::expectSameMesh(m, read);
}

// ---- Bad input ------------------------------------------------------------------------------

Bytes form(const std::function<void(ByteSink&)>& body, std::uint32_t type = fourCC("LWO2")) {
    ByteSink s;
    s.begin(fourCC("FORM"), false);
    s.id4(type);
    body(s);
    s.end();
    return s.take();
}

void layerWithPoints(ByteSink& s, int points, int number = 0, int parent = -1) {
    s.begin(fourCC("LAYR"), false);
    s.u2(static_cast<std::uint16_t>(number));
    s.u2(0);
    for (int i = 0; i < 3; ++i)
        s.f4(0.0f);
    s.s0("");
    if (parent >= 0) s.u2(static_cast<std::uint16_t>(parent));
    s.end();
    s.begin(fourCC("PNTS"), false);
    for (int i = 0; i < points * 3; ++i)
        s.f4(static_cast<float>(i));
    s.end();
}

void face(ByteSink& s, std::vector<std::uint16_t> vertices, std::uint16_t claimed = 0) {
    s.begin(fourCC("POLS"), false);
    s.id4(fourCC("FACE"));
    s.u2(claimed ? claimed : static_cast<std::uint16_t>(vertices.size()));
    for (auto v : vertices)
        s.u2(v);
    s.end();
}

TEST(Lwo2Read, UnknownAndOddSizedChunksAreSkipped) {
    Bytes b = form([](ByteSink& s) {
        s.begin(fourCC("ABCD"), false); // odd size: one pad byte follows
        s.u1(1);
        s.u1(2);
        s.u1(3);
        s.end();
        layerWithPoints(s, 2);
        s.begin(fourCC("PTAG"), false); // a tag kind that is not modelled
        s.id4(fourCC("COLR"));
        s.end();
    });
    ObjectMesh m = readLwo2(b, "odd.lwo");
    ASSERT_EQ(m.layers.size(), 1u);
    EXPECT_EQ(m.layers[0].points.size(), 2u);
}

struct BadObject {
    const char* name;
    std::function<Bytes()> bytes;
    const char* place;   // expected in FormatError::place()
    const char* message; // expected in FormatError::message()
};

const BadObject kBadObjects[] = {
    {"empty", [] { return Bytes{}; }, "byte 0", "too short"},
    {"not iff", [] { return Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'L', 'W', 'O', '2'}; }, "byte 0",
     "no FORM"},
    {"old format", [] { return form([](ByteSink&) {}, fourCC("LWOB")); }, "byte 8", "not an LWO2"},
    {"truncated",
     [] {
         Bytes b = form([](ByteSink& s) { layerWithPoints(s, 4); });
         b.resize(b.size() - 7);
         return b;
     },
     "byte 4", "truncated"},
    {"chunk past parent",
     [] {
         return form([](ByteSink& s) {
             s.id4(fourCC("PNTS"));
             s.u4(1000);
             s.f4(1.0f);
         });
     },
     "chunk FORM, byte 20", "PNTS claims 1000 bytes"},
    {"points not whole",
     [] {
         return form([](ByteSink& s) {
             s.begin(fourCC("PNTS"), false);
             s.f4(1.0f);
             s.end();
         });
     },
     "chunk PNTS", "multiple of 12"},
    {"vertex out of range",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 3);
             face(s, {0, 1, 3});
         });
     },
     "chunk POLS, byte 100", "point index 3 out of range (3 points)"},
    {"count beyond data",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 3);
             face(s, {0, 1, 2}, 1000);
         });
     },
     "chunk POLS", "claims 1000 vertices"},
    {"tag out of range",
     [] {
         return form([](ByteSink& s) {
             s.begin(fourCC("TAGS"), false);
             s.s0("Only");
             s.end();
             layerWithPoints(s, 3);
             face(s, {0, 1, 2});
             s.begin(fourCC("PTAG"), false);
             s.id4(fourCC("SURF"));
             s.u2(0);
             s.u2(4);
             s.end();
         });
     },
     "chunk PTAG", "tag index 4 out of range"},
    {"tagged polygon out of range",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 3);
             face(s, {0, 1, 2});
             s.begin(fourCC("PTAG"), false);
             s.id4(fourCC("SMGP"));
             s.u2(1);
             s.u2(0);
             s.end();
         });
     },
     "chunk PTAG", "polygon index 1 out of range"},
    {"map point out of range",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 2);
             s.begin(fourCC("VMAP"), false);
             s.id4(fourCC("WGHT"));
             s.u2(1);
             s.s0("W");
             s.u2(2);
             s.f4(1.0f);
             s.end();
         });
     },
     "chunk VMAP", "point index 2 out of range"},
    {"map entry short",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 2);
             s.begin(fourCC("VMAP"), false);
             s.id4(fourCC("TXUV"));
             s.u2(2);
             s.s0("UV");
             s.u2(1);
             s.f4(1.0f);
             s.end();
         });
     },
     "chunk VMAP", "needs 8 bytes"},
    {"unterminated string",
     [] {
         return form([](ByteSink& s) {
             s.begin(fourCC("TAGS"), false);
             s.u4(0x41424344);
             s.end();
         });
     },
     "chunk TAGS", "terminating zero"},
    {"layer parent cycle",
     [] {
         return form([](ByteSink& s) {
             layerWithPoints(s, 1, 0, 1);
             layerWithPoints(s, 1, 1, 0);
         });
     },
     "chunk LAYR, byte 12", "parent cycle"},
    {"surface sub-chunk past parent",
     [] {
         return form([](ByteSink& s) {
             s.begin(fourCC("SURF"), false);
             s.s0("S");
             s.s0("");
             s.id4(fourCC("COLR"));
             s.u2(40);
             s.f4(1.0f);
             s.end();
         });
     },
     "chunk SURF", "COLR claims 40 bytes"},
};

class Lwo2BadInput : public ::testing::TestWithParam<BadObject> {};

TEST_P(Lwo2BadInput, NamesFileChunkAndOffset) {
    const BadObject& c = GetParam();
    Bytes bytes = c.bytes();
    try {
        readLwo2(bytes, "bad.lwo");
        FAIL() << "no error for " << c.name;
    } catch (const FormatError& e) {
        EXPECT_EQ(e.file(), "bad.lwo");
        EXPECT_NE(e.place().find(c.place), std::string::npos) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Lwo2BadInput, ::testing::ValuesIn(kBadObjects),
                         [](const auto& test) {
                             std::string n = test.param.name;
                             for (char& ch : n)
                                 if (ch == ' ' || ch == '-') ch = '_';
                             return n;
                         });

// Every cut and a few thousand seeded single-byte changes of a rich file either read or give
// FormatError; under the sanitizers this also shows that no read leaves the data.
TEST(Lwo2BadInput, TruncationsAndCorruptionsNeverCrash) {
    Bytes good = writeLwo2(richMesh());
    for (std::size_t n = 0; n < good.size(); ++n) {
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(readLwo2(cut, "cut.lwo"), FormatError) << "cut at " << n;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        Bytes b = good;
        b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        try {
            readLwo2(b, "flipped.lwo");
        } catch (const FormatError&) {
        }
    }
}

TEST(Lwo2Files, UnreadablePathsNameTheFile) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {{"/nonexistent/missing.lwo", "cannot open"}, {folder, "is a folder"}};
    for (const auto& c : cases) {
        try {
            loadLwo2(c.path);
            ADD_FAILURE() << c.path;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), c.path.string());
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace refhost
