#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "framework/host/lwimage.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_clip_map.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/messages/message_sink.h"
#include "refhost/scene/host_handles.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/services/service_host.h"
#include "tests/support/texture_blocks.h"

namespace refhost {
namespace {

using test::BlockFields;
using test::makeBlock;
using test::micropolAt;
using test::TempFolder;

template <typename T> T* service(const char* name) {
    return static_cast<T*>(ServiceHost::globalFunc()(name, GFUSE_TRANSIENT));
}

// 2 x 2 RGB: red, green / blue, white.
const std::vector<std::uint8_t> kQuadrants{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// A scene with one cube whose "Default" surface carries `blocks` and whose file has `clips`.
Scene cubeScene(std::vector<TextureBlock> blocks, std::vector<ImageClip> clips) {
    auto mesh = std::make_shared<ObjectMesh>(unitCube());
    mesh->surfaces[0].blocks = std::move(blocks);
    mesh->clips = std::move(clips);
    Scene scene;
    scene.addObject("Cube", mesh);
    return scene;
}

LWSurfaceID firstSurface() {
    return service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL)->first();
}

std::array<double, 3> evaluateColor(LWTextureID tex, std::array<double, 3> at,
                                    double* coverage = nullptr) {
    auto* tf = service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL);
    LWMicropol mp = micropolAt(at);
    double v[3] = {0.5, 0.5, 0.5};
    const double c = tf->evaluate(tex, &mp, v);
    if (coverage) *coverage = c;
    return {v[0], v[1], v[2]};
}

// The clip's relative path is found beside the scene file; the surface functions hand out the
// texture, which shows the image's pixels.
TEST(SurfaceTextures, ImageMapFromTheObjectsClip) {
    TempFolder dir;
    dir.png("images/quad.png", 2, 2, 3, kQuadrants);
    Scene scene = cubeScene({makeBlock(BlockFields{})}, {ImageClip{1, "images/quad.png", {}}});
    MessageSink sink;
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "scene.lws").string());

    auto* sf = service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL);
    LWTextureID tex = sf->getTex(firstSurface(), "BaseColor");
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex, sf->getTex(firstSurface(), "BaseColor")) << "one handle while nothing changes";
    EXPECT_STREQ(service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL)->name(tex), "BaseColor");
    double coverage = 0;
    const auto green = evaluateColor(tex, {0.25, 0.25, 0.5}, &coverage);
    EXPECT_NEAR(green[0], 0.0, 1e-6);
    EXPECT_NEAR(green[1], 1.0, 1e-6);
    EXPECT_EQ(coverage, 1.0);
    EXPECT_TRUE(sink.messages().empty());
}

// Render threads evaluate one texture at once; each gets what a lone evaluation gives.
TEST(SurfaceTextures, ConcurrentEvaluationMatchesSerial) {
    TempFolder dir;
    dir.png("quad.png", 2, 2, 3, kQuadrants);
    BlockFields image;
    BlockFields noise;
    noise.type = fourCC("PROC");
    noise.procedure = "Fractal Noise";
    noise.value = {0.2f, 0.4f, 0.9f};
    noise.opacity = 0.5f;
    Scene scene = cubeScene({makeBlock(image), makeBlock(noise)}, {ImageClip{1, "quad.png", {}}});
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "scene.lws").string());
    LWTextureID tex =
        service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL)->getTex(firstSurface(), "BaseColor");
    auto* tf = service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL);
    auto sweep = [&](std::vector<double>& out) {
        for (int i = 0; i < 400; ++i) {
            LWMicropol mp = micropolAt({i * 0.013 - 2, i * 0.007 - 1, 0.3});
            double v[3] = {0.5, 0.5, 0.5};
            out.push_back(tf->evaluate(tex, &mp, v));
            out.insert(out.end(), v, v + 3);
            double g[3];
            tf->gradient(tex, &mp, g);
            out.insert(out.end(), g, g + 3);
        }
    };
    std::vector<double> serial;
    sweep(serial);
    std::vector<std::vector<double>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&sweep, &r] { sweep(r); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, serial);
}

// A relative clip path is looked up beside the object file before the scene's folders.
TEST(SurfaceTextures, ObjectFolderComesBeforeSceneFolder) {
    TempFolder dir;
    dir.png("objects/images/tex.png", 1, 1, 3, {0, 255, 0});
    dir.png("images/tex.png", 1, 1, 3, {255, 0, 0});
    ObjectMesh mesh = unitCube();
    mesh.surfaces[0].blocks.push_back(makeBlock(BlockFields{}));
    mesh.clips.push_back(ImageClip{1, "images/tex.png", {}});
    saveLwo2(mesh, dir.path() / "objects" / "thing.lwo");
    const std::filesystem::path scenePath = dir.path() / "scene.lws";
    {
        std::ofstream f(scenePath);
        f << "LWSC\n3\n\nLoadObjectLayer 1 objects/thing.lwo\n";
    }
    Scene scene = loadLws(scenePath);
    MessageSink sink;
    ServiceHost host(scene);
    host.setSceneFile(scenePath.string());
    LWTextureID tex =
        service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL)->getTex(firstSurface(), "BaseColor");
    EXPECT_EQ(evaluateColor(tex, {0, 0, 0.5}), (std::array<double, 3>{0, 1, 0}));
    EXPECT_TRUE(sink.messages().empty());
}

// Image paths are confined to the content directory (the scene's folder's parent) as object paths
// are: an absolute path outside it or a path with ".." is not read, and the warning says why.
TEST(SurfaceTextures, ImagesOutsideTheContentDirectoryAreNotRead) {
    TempFolder dir;
    dir.png("outside_h13.png", 1, 1, 3, {255, 0, 0});
    const std::filesystem::path inside = dir.png("content/images/in_h13.png", 1, 1, 3, {0, 255, 0});
    Scene scene = cubeScene({}, {ImageClip{1, (dir.path() / "outside_h13.png").string(), {}},
                                 ImageClip{2, "../outside_h13.png", {}},
                                 ImageClip{3, "images/in_h13.png", {}}});
    MessageSink sink;
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "content" / "Scenes" / "scene.lws").string());
    auto* il = service<LWImageList>(LWIMAGELIST_GLOBAL);
    const LWImageID only = il->first();
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(il->next(only), nullptr);
    EXPECT_EQ(std::filesystem::path(il->filename(only, 0)), std::filesystem::canonical(inside));
    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].line1.find("read only inside the content directory"), std::string::npos)
        << messages[0].line1;
    EXPECT_NE(messages[1].line1.find("may not leave the content directory"), std::string::npos)
        << messages[1].line1;
}

// Without its image a layer adds nothing, and the file is named once in a warning however often
// it is asked for.
TEST(SurfaceTextures, MissingImageWarnsOnceAndContributesNothing) {
    TempFolder dir;
    Scene scene = cubeScene({makeBlock(BlockFields{})}, {ImageClip{1, "images/gone_h13.png", {}}});
    MessageSink sink;
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "scene.lws").string());
    auto* sf = service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL);
    LWTextureID tex = sf->getTex(firstSurface(), "BaseColor");
    double coverage = 1;
    EXPECT_EQ(evaluateColor(tex, {0.25, 0.25, 0.5}, &coverage),
              (std::array<double, 3>{0.5, 0.5, 0.5}));
    EXPECT_EQ(coverage, 0.0);

    // A second scene naming the same file does not warn again.
    Scene again = cubeScene({makeBlock(BlockFields{})}, {ImageClip{1, "images/gone_h13.png", {}}});
    ServiceHost second(again);
    second.setSceneFile((dir.path() / "scene.lws").string());
    sf->getTex(firstSurface(), "BaseColor");

    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Warning);
    EXPECT_NE(messages[0].line1.find("images/gone_h13.png"), std::string::npos);
}

// A damaged block is left out with a warning naming the surface and layer; the others still work.
TEST(SurfaceTextures, DamagedLayerIsLeftOutWithAWarning) {
    BlockFields on;
    on.type = fourCC("PROC");
    on.channel = "BUMP";
    on.value = {0.8f};
    TextureBlock damaged = makeBlock(on);
    damaged.data.resize(damaged.data.size() - 3);
    Scene scene = cubeScene({damaged, makeBlock(on)}, {});
    MessageSink sink;
    ServiceHost host(scene);
    LWTextureID tex =
        service<LWSurfaceFuncs>(LWSURFACEFUNCS_GLOBAL)->getTex(firstSurface(), "Bump");
    ASSERT_NE(tex, nullptr);
    LWMicropol mp = micropolAt({1.5, 0.5, 0.5});
    double v = 0;
    service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL)->evaluate(tex, &mp, &v);
    EXPECT_FLOAT_EQ(static_cast<float>(v), 0.8f);
    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].line1, "Texture layer 1 of surface \"Default\" is damaged and left out");
    EXPECT_NE(messages[0].line2.find("surface \"Default\", texture layer 1"), std::string::npos);
}

TEST(ImageListService, ListsTheScenesImagesAndReadsPixels) {
    TempFolder dir;
    dir.png("a.png", 2, 1, 4, {10, 20, 30, 40, 200, 100, 50, 255});
    dir.png("grey.png", 1, 1, 1, {77});
    const float hdr[3] = {4.0f, 0.5f, 0.25f};
    ASSERT_TRUE(stbi_write_hdr((dir.path() / "sky.hdr").string().c_str(), 1, 1, 3, hdr));
    Scene scene = cubeScene(
        {}, {ImageClip{1, "a.png", {}}, ImageClip{2, "sky.hdr", {}}, ImageClip{3, "a.png", {}}});
    MessageSink sink;
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "scene.lws").string());
    auto* il = service<LWImageList>(LWIMAGELIST_GLOBAL);

    LWImageID a = il->first();
    ASSERT_NE(a, nullptr);
    LWImageID sky = il->next(a);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(il->next(sky), nullptr) << "each image once";
    EXPECT_STREQ(il->name(a), "a.png");
    EXPECT_NE(std::string(il->filename(a, 0)).find("a.png"), std::string::npos);
    int w = 0, h = 0;
    il->size(a, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(il->isColor(a), 1);

    unsigned char rgb[3];
    il->RGB(a, 1, 0, rgb);
    EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<int, 3>{200, 100, 50}));
    EXPECT_EQ(il->alpha(a, 0, 0), 40);
    EXPECT_EQ(il->luma(a, 1, 0),
              static_cast<unsigned char>(std::lround(0.299 * 200 + 0.587 * 100 + 0.114 * 50)));
    il->RGB(a, 2, 0, rgb); // outside: black
    EXPECT_EQ((std::array<int, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(il->alpha(a, -1, 0), 0);

    float f[3];
    il->hdrRGB(sky, 0, 0, f);
    EXPECT_NEAR(f[0], 4.0f, 0.05f) << "high dynamic range kept as floats";
    EXPECT_NEAR(f[1], 0.5f, 0.01f);
    il->RGB(sky, 0, 0, rgb);
    EXPECT_EQ(rgb[0], 255);

    // Loaded images join the end of the list; greyscale is not colour and has full alpha.
    LWImageID grey = il->load("grey.png");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(il->next(sky), grey);
    EXPECT_EQ(il->isColor(grey), 0);
    EXPECT_EQ(il->alpha(grey, 0, 0), 255);
    EXPECT_EQ(il->luma(grey, 0, 0), 77);
    EXPECT_EQ(il->load("no_such_h13.png"), nullptr);
    EXPECT_EQ(il->name(reinterpret_cast<LWImageID>(&w)), nullptr) << "foreign handle";
}

const char* kClipScene = R"(LWSC
5

AddNullObject 10000000 Clipped
ClipMap Checkerboard
TextureFlags 4
TextureSize 2 2 2
TextureCenter 1 0 0
TextureVelocity 0 0 0
TextureValue 1
ShadowOptions 7

AddNullObject 10000001 Plain
TextureSize 5 5 5
)";

Scene readScene(const std::string& text) {
    return readLws(text, "clip.lws", [](const std::string& p) -> std::shared_ptr<ObjectMesh> {
        throw FormatError(p, "", "no objects in this test");
    });
}

TEST(ClipMaps, ReadFromSceneRoundTripAndAnsweredByObjectInfo) {
    Scene scene = readScene(kClipScene);
    const Item* clipped = scene.findByName("Clipped");
    const Item* plain = scene.findByName("Plain");
    ASSERT_TRUE(clipped && plain);
    ASSERT_TRUE(clipped->object.clipMap);
    EXPECT_FALSE(plain->object.clipMap) << "texture statements outside a clip map are skipped";
    const TextureLayer& l = *clipped->object.clipMap;
    EXPECT_EQ(l.kind, TextureLayer::Kind::Procedural);
    EXPECT_EQ(l.procedure, "Checkerboard");
    EXPECT_EQ(l.mapping.size, (std::array<double, 3>{2, 2, 2}));
    EXPECT_EQ(l.mapping.center, (std::array<double, 3>{1, 0, 0}));
    EXPECT_TRUE(clipped->object.selfShadow) << "the statement after the clip map still counts";

    // Written and read again, the clip map is the same.
    const std::string written = writeLws(scene);
    Scene again = readScene(written);
    ASSERT_TRUE(again.findByName("Clipped")->object.clipMap);
    EXPECT_EQ(lws::clipMapLines(again.findByName("Clipped")->object),
              lws::clipMapLines(clipped->object));
    EXPECT_EQ(writeLws(again), written);

    ServiceHost host(scene);
    auto* oi = service<LWObjectInfo>(LWOBJECTINFO_GLOBAL);
    EXPECT_EQ(oi->clipMap(toItemHandle(plain->id)), nullptr);
    LWTextureID clip = oi->clipMap(toItemHandle(clipped->id));
    ASSERT_NE(clip, nullptr);
    auto* tf = service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL);
    struct Case {
        std::array<double, 3> p;
        double value;
    };
    // Texture space: (p - (1, 0, 0)) / 2; odd cells are on.
    for (const Case& c :
         {Case{{1.5, 0.5, 0.5}, 0.0}, Case{{3.5, 0.5, 0.5}, 1.0}, Case{{0.5, 0.5, 0.5}, 1.0}}) {
        LWMicropol mp = micropolAt(c.p);
        mp.txVal = 0;
        double v = 0;
        tf->evaluate(clip, &mp, &v);
        EXPECT_EQ(v, c.value) << c.p[0];
    }
}

TEST(ClipMaps, ImageClipMapStatements) {
    const std::string text = "LWSC\n3\n\nAddNullObject Masked\nClipMap UV Image Map\n"
                             "TextureImage Images/my mask.png\nTextureFlags 41\n"
                             "TextureRotation 90 0 0\nTextureWrap 0 3\n"
                             "TextureWrapAmount 2 1\nTextureUVMap Mask UV\nTextureOpacity 0.5\n";
    Scene scene = readScene(text);
    const auto& clip = scene.findByName("Masked")->object.clipMap;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kind, TextureLayer::Kind::Image);
    EXPECT_EQ(clip->projection, TextureProjection::UV);
    EXPECT_EQ(clip->imagePath, "Images/my mask.png");
    EXPECT_EQ(clip->axis, 0);
    EXPECT_TRUE(clip->mapping.worldCoordinates);
    EXPECT_TRUE(clip->pixelBlending);
    EXPECT_FALSE(clip->invert);
    EXPECT_NEAR(clip->mapping.rotation[0], std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(clip->wrapU, TextureWrap::Reset);
    EXPECT_EQ(clip->wrapV, TextureWrap::Edge);
    EXPECT_EQ(clip->uvMap, "Mask UV");
    EXPECT_EQ(clip->opacity, 0.5);

    try {
        readScene("LWSC\n3\n\nAddNullObject M\nClipMap Checkerboard\nTextureSize 1 x 1\n");
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.place(), "line 6") << e.what();
    }
}

// An image clip map on an object cuts where the image is bright: white 1, black 0.
TEST(ClipMaps, ImageClipMapEvaluatesTheImage) {
    TempFolder dir;
    dir.png("mask.png", 2, 1, 1, {0, 255});
    Scene scene = readScene("LWSC\n3\n\nAddNullObject Masked\nClipMap Planar Image Map\n"
                            "TextureImage mask.png\nTextureFlags 4\nTextureSize 1 1 1\n");
    ServiceHost host(scene);
    host.setSceneFile((dir.path() / "clip.lws").string());
    LWTextureID clip = service<LWObjectInfo>(LWOBJECTINFO_GLOBAL)
                           ->clipMap(toItemHandle(scene.findByName("Masked")->id));
    auto* tf = service<LWTextureFuncs>(LWTEXTUREFUNCS_GLOBAL);
    for (auto [x, expected] : {std::pair{-0.25, 0.0}, std::pair{0.25, 1.0}}) {
        LWMicropol mp = micropolAt({x, 0, 0});
        double v = 0;
        tf->evaluate(clip, &mp, &v);
        EXPECT_NEAR(v, expected, 1e-9) << x;
    }
    EXPECT_STREQ(tf->name(clip), "ClipMap");
}

} // namespace
} // namespace refhost
