#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "refhost/textures/channel_texture.h"
#include "refhost/textures/texture_sampling.h"
#include "tests/support/texture_blocks.h"

namespace refhost {
namespace {

using test::micropolAt;
using Rgb = std::array<double, 3>;

constexpr Rgb kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kWhite{1, 1, 1};

// 2 x 2: red, green on the top row; blue, white below.
TextureImage quadrants() {
    return TextureImage("quad.png", 2, 2, 3,
                        std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
}

TextureLayer imageLayer(TextureProjection projection, int axis) {
    TextureLayer l;
    l.kind = TextureLayer::Kind::Image;
    l.projection = projection;
    l.axis = axis;
    l.pixelBlending = false;
    return l;
}

ChannelTexture single(TextureLayer layer, const TextureImage* image, bool color = true) {
    std::vector<PreparedLayer> layers;
    layers.push_back(prepareLayer(std::move(layer), image));
    return ChannelTexture(color ? "BaseColor" : "Bump", color, std::move(layers), {});
}

Rgb colorAt(const ChannelTexture& t, const LWMicropol& mp, double* coverage = nullptr) {
    double v[3] = {0.5, 0.5, 0.5};
    const double c = t.evaluate(mp, v);
    if (coverage) *coverage = c;
    return {v[0], v[1], v[2]};
}

void expectColor(const Rgb& actual, const Rgb& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)],
                    1e-6)
            << what << " component " << i;
}

// Every projection at points whose image coordinates fall in known quadrants of the image.
TEST(TextureProjections, KnownPointsHitKnownPixels) {
    const TextureImage image = quadrants();
    struct Case {
        const char* what;
        TextureProjection projection;
        int axis;
        std::array<double, 3> point, normal;
        Rgb expected;
    };
    using P = TextureProjection;
    const Case cases[] = {
        {"planar Z, upper left", P::Planar, 2, {-0.25, 0.25, 3}, {0, 0, 1}, kRed},
        {"planar Z, upper right", P::Planar, 2, {0.25, 0.25, 0}, {0, 0, 1}, kGreen},
        {"planar Z, lower left", P::Planar, 2, {-0.25, -0.25, 0}, {0, 0, 1}, kBlue},
        {"planar X", P::Planar, 0, {7, 0.25, 0.25}, {1, 0, 0}, kGreen},
        {"planar Y", P::Planar, 1, {0.25, 0, -0.25}, {0, 1, 0}, kGreen},
        {"planar Y, +Z is down", P::Planar, 1, {-0.25, 0, 0.25}, {0, 1, 0}, kBlue},
        {"cylindrical Y, +X side", P::Cylindrical, 1, {1, 0.25, 0}, {1, 0, 0}, kGreen},
        {"cylindrical Y, -X side low", P::Cylindrical, 1, {-1, -0.25, 0}, {-1, 0, 0}, kBlue},
        {"cylindrical Z", P::Cylindrical, 2, {0, 1, 0.25}, {0, 1, 0}, kGreen},
        {"spherical Y, north", P::Spherical, 1, {1, 0.5, 0}, {1, 0, 0}, kGreen},
        {"spherical Y, south", P::Spherical, 1, {-1, -0.5, 0}, {-1, 0, 0}, kBlue},
        {"cubic facing Z", P::Cubic, 2, {0.25, 0.25, 0.5}, {0, 0.2, 1}, kGreen},
        {"cubic facing X", P::Cubic, 2, {0.5, -0.25, 0.25}, {1, 0.2, 0}, kWhite},
    };
    for (const Case& c : cases) {
        const ChannelTexture t = single(imageLayer(c.projection, c.axis), &image);
        double coverage = 0;
        expectColor(colorAt(t, micropolAt(c.point, c.normal), &coverage), c.expected, c.what);
        EXPECT_DOUBLE_EQ(coverage, 1.0) << c.what;
    }
}

// Centre, size and rotation place the texture; world coordinates read wPos instead of oPos.
TEST(TextureProjections, MappingMovesScalesAndTurnsTheTexture) {
    const TextureImage image = quadrants();
    TextureLayer l = imageLayer(TextureProjection::Planar, 2);
    l.mapping.center = {10, 0, 0};
    l.mapping.size = {4, 4, 4};
    expectColor(colorAt(single(l, &image), micropolAt({11, 1, 0})), kGreen, "moved and scaled");

    l.mapping.rotation = {0, 0, std::numbers::pi / 2}; // bank 90 degrees
    expectColor(colorAt(single(l, &image), micropolAt({11, 1, 0})), kWhite, "turned");

    TextureLayer w = imageLayer(TextureProjection::Planar, 2);
    w.mapping.worldCoordinates = true;
    LWMicropol mp = micropolAt({-0.25, 0.25, 0});
    mp.wPos[0] = 0.25;
    expectColor(colorAt(single(w, &image), mp), kGreen, "world coordinates");
}

TEST(TextureWrap, IndicesFollowTheMode) {
    struct Case {
        TextureWrap mode;
        int in, n, out;
    };
    using W = TextureWrap;
    const Case cases[] = {
        {W::Repeat, 5, 4, 1},  {W::Repeat, -1, 4, 3}, {W::Mirror, 4, 4, 3}, {W::Mirror, 5, 4, 2},
        {W::Mirror, -1, 4, 0}, {W::Mirror, 8, 4, 0},  {W::Edge, -3, 4, 0},  {W::Edge, 9, 4, 3},
        {W::Reset, 9, 4, 3},   {W::Repeat, 2, 4, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapIndex(c.in, c.n, c.mode), c.out)
            << "mode " << static_cast<int>(c.mode) << " index " << c.in;
}

TEST(TextureWrap, ImageCoordinatesOutsideTheImage) {
    const TextureImage image = quadrants();
    auto at = [&](double u, double v, TextureWrap mode) {
        return sampleImage(image, {u, v}, mode, mode, false);
    };
    auto pixel = [&](int x, int y) {
        const auto p = image.pixel(x, y);
        return std::array<double, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_FALSE(at(1.25, 0.25, TextureWrap::Reset)) << "reset leaves nothing outside";
    EXPECT_FALSE(at(0.25, -0.25, TextureWrap::Reset));
    EXPECT_EQ(*at(1.25, 0.25, TextureWrap::Repeat), pixel(0, 0));
    EXPECT_EQ(*at(1.25, 0.25, TextureWrap::Mirror), pixel(1, 0));
    EXPECT_EQ(*at(1.75, 0.25, TextureWrap::Mirror), pixel(0, 0));
    EXPECT_EQ(*at(3.0, 0.25, TextureWrap::Edge), pixel(1, 0));
    EXPECT_EQ(*at(-1e12, 0.25, TextureWrap::Edge), pixel(0, 0)) << "far away stays safe";

    // Through a layer: Reset outside contributes nothing, and the value stays.
    TextureLayer l = imageLayer(TextureProjection::Planar, 2);
    l.wrapU = l.wrapV = TextureWrap::Reset;
    double coverage = 1;
    expectColor(colorAt(single(l, &image), micropolAt({0.75, 0.25, 0}), &coverage), {0.5, 0.5, 0.5},
                "outside a reset image");
    EXPECT_EQ(coverage, 0.0);
}

// Pixel centres sit at (i + 0.5) / n; between them the weights are linear in each direction.
TEST(TextureFiltering, BilinearWeights) {
    const TextureImage image("g.png", 2, 2, 1, std::vector<std::uint8_t>{0, 255, 51, 102});
    const double a = 0, b = 1, c = 0.2, d = 0.4;
    struct Case {
        double u, v, expected;
    };
    const Case cases[] = {
        {0.25, 0.25, a},
        {0.75, 0.25, b},
        {0.5, 0.25, (a + b) / 2},
        {0.375, 0.25, 0.75 * a + 0.25 * b},
        {0.5, 0.5, (a + b + c + d) / 4},
        {0.25, 0.375, 0.75 * a + 0.25 * c},
        {0.625, 0.375, 0.75 * (0.25 * a + 0.75 * b) + 0.25 * (0.25 * c + 0.75 * d)},
        {0.0, 0.25, a}, // edge mode: the border pixel
    };
    for (const Case& k : cases) {
        auto p = sampleImage(image, {k.u, k.v}, TextureWrap::Edge, TextureWrap::Edge, true);
        ASSERT_TRUE(p);
        EXPECT_NEAR((*p)[0], k.expected, 1e-6) << k.u << ", " << k.v;
    }
    // Repeat blends across the seam with the opposite border.
    auto seam = sampleImage(image, {0.0, 0.25}, TextureWrap::Repeat, TextureWrap::Edge, true);
    EXPECT_NEAR((*seam)[0], (a + b) / 2, 1e-6);
}

// MIP levels average the pixels they cover (an odd edge averages what there is); a lookup
// takes the level whose pixels are as wide as its footprint, and blends the two around it.
TEST(TextureFiltering, MipLevelsAverageAndFootprintsChooseThem) {
    // 3 x 1 grey: 0, 1, 0.2 -> level 1 (2 x 1): 0.5, 0.2 -> level 2 (1 x 1): 0.35.
    const TextureImage image("g.png", 3, 1, 1, std::vector<std::uint8_t>{0, 255, 51});
    const MipChain mips(image);
    ASSERT_EQ(mips.levels(), 3);
    EXPECT_EQ(mips.width(1), 2);
    EXPECT_NEAR(mips.pixel(1, 0, 0)[0], 0.5, 1e-6);
    EXPECT_NEAR(mips.pixel(1, 1, 0)[0], 0.2, 1e-6);
    EXPECT_NEAR(mips.pixel(2, 0, 0)[0], 0.35, 1e-6);

    struct Case {
        double footprint;
        bool bilinear;
        double expected; // at u = 0.25, v = 0.5
    };
    const double level0 = 0.25, level1 = 0.5, level2 = 0.35; // pixel centres: 1/6, 1/2 and 1/4
    const Case cases[] = {
        {0.0, true, level0},                           // a point: the full-size image
        {1.0, true, level0},                           // one pixel wide: still level 0
        {2.0, true, level1},                           // exactly level 1
        {std::sqrt(8.0), true, (level1 + level2) / 2}, // half-way between levels 1 and 2
        {1000.0, true, level2},                        // beyond the last level: the last
        {2.5, false, 0.5},                             // nearest level 1, nearest pixel
    };
    for (const Case& k : cases) {
        const auto p = sampleImageFiltered(mips, {0.25, 0.5}, k.footprint, TextureWrap::Edge,
                                           TextureWrap::Edge, k.bilinear);
        ASSERT_TRUE(p);
        EXPECT_NEAR((*p)[0], k.expected, 1e-6) << k.footprint << (k.bilinear ? "" : " nearest");
    }
    EXPECT_FALSE(
        sampleImageFiltered(mips, {1.5, 0.5}, 4.0, TextureWrap::Reset, TextureWrap::Edge, true));
}

TEST(TextureWrap, RepeatCountsAroundCylinders) {
    const TextureImage image = quadrants();
    TextureLayer l = imageLayer(TextureProjection::Cylindrical, 1);
    // An eighth of a turn past the middle: u = 0.625, twice around gives 1.25 -> left half.
    expectColor(colorAt(single(l, &image), micropolAt({1, 0.25, 1})), kGreen, "once around");
    l.wrapWidth = 2;
    expectColor(colorAt(single(l, &image), micropolAt({1, 0.25, 1})), kRed, "twice around");
}

TEST(ProceduralTextures, CheckerboardAlternatesUnitCells) {
    const ProceduralTexture checker("Checkerboard", {});
    struct Case {
        std::array<double, 3> p;
        double mask;
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, 0},  {{1.5, 0.5, 0.5}, 1},   {{1.5, 1.5, 0.5}, 0},
        {{-0.5, 0.5, 0.5}, 1}, {{-0.5, -0.5, 0.5}, 0}, {{0.5, 0.5, -0.5}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checker.mask(c.p), c.mask) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    EXPECT_EQ(ProceduralTexture("Marble Swirl", {}).kind(), ProceduralTexture::Kind::None);
}

TEST(ProceduralTextures, FractalNoiseIsPureBoundedAndVaried) {
    const ProceduralTexture noise("Fractal Noise", {});
    double lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        const std::array<double, 3> p{i * 0.37, i * 0.11 - 3, 2.5 - i * 0.05};
        const double m = noise.mask(p);
        EXPECT_EQ(m, noise.mask(p)) << "same point, same value";
        EXPECT_GE(m, 0.0);
        EXPECT_LE(m, 1.0);
        lo = std::min(lo, m);
        hi = std::max(hi, m);
    }
    EXPECT_GT(hi - lo, 0.2) << "the pattern varies";
    EXPECT_NE(valueNoise({1, 0, 0}), valueNoise({0, 1, 0}));
    // Contrast 0 flattens the pattern to 0.5.
    const std::vector<std::uint8_t> flat{0x40, 0x40, 0, 0, 0, 0, 0, 0}; // 3.0, 0.0
    EXPECT_DOUBLE_EQ(ProceduralTexture("Fractal Noise", flat).mask({0.3, 0.2, 0.1}), 0.5);
}

// Two procedural layers fully on at the point: the second blends over the first.
TEST(TextureBlending, SecondLayerBlendsOverTheFirst) {
    struct Case {
        const char* what;
        TextureBlend blend;
        bool invert, enabled;
        double expected;
    };
    using B = TextureBlend;
    const Case cases[] = {
        {"normal", B::Normal, false, true, 0.35},
        {"additive", B::Additive, false, true, 0.6},
        {"subtractive", B::Subtractive, false, true, 0.4},
        {"multiply", B::Multiply, false, true, 0.3},
        {"difference", B::Difference, false, true, 0.4},
        {"divide", B::Divide, false, true, 1.5},
        {"alpha falls back to normal", B::Alpha, false, true, 0.35},
        {"inverted pattern is off here", B::Normal, true, true, 0.5},
        {"disabled", B::Normal, false, false, 0.5},
    };
    for (const Case& c : cases) {
        TextureLayer first;
        first.kind = TextureLayer::Kind::Procedural;
        first.procedure = "Checkerboard";
        first.value = {0.5, 0.5, 0.5};
        TextureLayer second = first;
        second.value = {0.2, 0.2, 0.2};
        second.opacity = 0.5;
        second.blend = c.blend;
        second.invert = c.invert;
        second.enabled = c.enabled;
        std::vector<PreparedLayer> layers;
        layers.push_back(prepareLayer(first, nullptr));
        layers.push_back(prepareLayer(second, nullptr));
        const ChannelTexture t("Diffuse", false, std::move(layers), {});
        double v = 0.4;
        const double coverage = t.evaluate(micropolAt({1.5, 0.5, 0.5}), &v);
        EXPECT_NEAR(v, c.expected, 1e-12) << c.what;
        EXPECT_DOUBLE_EQ(coverage, 1.0) << c.what;
        if (c.invert) continue;
        // In an "off" cell neither layer does anything.
        double off = 0.4;
        EXPECT_EQ(t.evaluate(micropolAt({0.5, 0.5, 0.5}), &off), 0.0) << c.what;
        EXPECT_EQ(off, 0.4) << c.what;
    }
}

TEST(TextureBlending, ScalarChannelsTakeTheImageLuminance) {
    const TextureImage image = quadrants();
    const ChannelTexture t = single(imageLayer(TextureProjection::Planar, 2), &image, false);
    double v = 0.9;
    t.evaluate(micropolAt({0.25, 0.25, 0}), &v);
    EXPECT_NEAR(v, 0.587, 1e-9) << "green";
    TextureLayer inverted = imageLayer(TextureProjection::Planar, 2);
    inverted.invert = true;
    inverted.opacity = 0.5;
    v = 0.0;
    single(inverted, &image, false).evaluate(micropolAt({0.25, 0.25, 0}), &v);
    EXPECT_NEAR(v, 0.5 * (1 - 0.587), 1e-9) << "inverted, half opacity";
}

// A horizontal ramp (0 at the left pixel centre, 1 at the right one) over one metre of planar
// texture rises by 2 per metre along X between the centres, and not at all along Y and Z.
TEST(TextureGradient, LinearRampGivesItsSlope) {
    const TextureImage ramp("ramp.png", 2, 1, 1, std::vector<std::uint8_t>{0, 255});
    TextureLayer l = imageLayer(TextureProjection::Planar, 2);
    l.pixelBlending = true;
    l.wrapU = l.wrapV = TextureWrap::Edge;
    const ChannelTexture t = single(l, &ramp, false);
    for (double spot : {0.0, 0.01, 0.2}) {
        LWMicropol mp = micropolAt({0.05, 0.1, 0});
        mp.spotSize = spot;
        double g[3] = {-1, -1, -1};
        t.gradient(mp, g);
        EXPECT_NEAR(g[0], 2.0, 1e-6) << "spot " << spot;
        EXPECT_NEAR(g[1], 0.0, 1e-9);
        EXPECT_NEAR(g[2], 0.0, 1e-9);
    }
    // Object coordinates: the world step goes through the world-to-object matrix.
    LWMicropol scaled = micropolAt({0.05, 0.1, 0});
    scaled.wXfrm[0] = 0.5; // the object is twice as large as its mesh along X
    double g[3];
    t.gradient(scaled, g);
    EXPECT_NEAR(g[0], 1.0, 1e-6);
}

// A quad with a TXUV map at its corners, and a per-polygon value for one corner.
TEST(TextureUv, MapInterpolatedAtTheCornersWithPolygonValuesFirst) {
    auto mesh = std::make_shared<MeshLayer>();
    mesh->points.resize(4);
    mesh->polygons.emplace_back().vertices = {0, 1, 2, 3};
    VertexMap& uv = mesh->vertexMap(vmap_type::kUv, "uv", 2);
    uv.pointValues[0] = {0.25f, 0.75f}; // red quadrant
    uv.pointValues[1] = {0.75f, 0.75f}; // green
    uv.pointValues[2] = {0.75f, 0.25f}; // white
    uv.pointValues[3] = {0.25f, 0.25f}; // blue
    uv.polygonValues[{1, 0}] = {0.25f, 0.25f};

    const TextureImage image = quadrants();
    TextureLayer l = imageLayer(TextureProjection::UV, 2);
    l.uvMap = "uv";
    std::vector<PreparedLayer> layers;
    layers.push_back(prepareLayer(l, &image));
    const ItemId object = 0x10000000;
    const ChannelTexture t("BaseColor", true, std::move(layers), {{object, UvMesh{mesh}}});

    auto at = [&](std::array<int, 2> corners, std::array<float, 2> weights, bool polygon) {
        LWMicropol mp = micropolAt({9, 9, 9});
        mp.objID = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(object));
        for (int i = 0; i < 2; ++i) {
            mp.verts[i] = reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(corners[i] + 1));
            mp.weights[i] = weights[static_cast<std::size_t>(i)];
        }
        mp.polygon = polygon ? reinterpret_cast<LWPolID>(std::uintptr_t{1}) : nullptr;
        double coverage = 0;
        Rgb c = colorAt(t, mp, &coverage);
        return std::make_pair(c, coverage);
    };
    expectColor(at({0, 1}, {1, 0}, false).first, kRed, "corner 0");
    expectColor(at({1, 2}, {0.75f, 0.25f}, false).first, kGreen, "between corners 1 and 2");
    expectColor(at({2, 3}, {0.2f, 0.8f}, false).first, kBlue, "between corners 2 and 3");
    expectColor(at({1, 0}, {1, 0}, true).first, kBlue, "the polygon's own value of corner 1");

    // A map the mesh does not have, or an unknown object, leaves the value alone.
    auto none = at({0, 1}, {1, 0}, false);
    TextureLayer other = l;
    other.uvMap = "missing";
    std::vector<PreparedLayer> ls;
    ls.push_back(prepareLayer(other, &image));
    const ChannelTexture missing("BaseColor", true, std::move(ls), {{object, UvMesh{mesh}}});
    LWMicropol mp = micropolAt({0, 0, 0});
    mp.objID = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(object));
    mp.verts[0] = reinterpret_cast<LWPntID>(std::uintptr_t{1});
    mp.weights[0] = 1;
    EXPECT_EQ(missing.evaluate(mp, nullptr), 0.0);
    EXPECT_EQ(none.second, 1.0);
}

} // namespace
} // namespace refhost
