#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/formats/object_items.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"

namespace refhost {
namespace {

const std::filesystem::path kSamples = VARNIX_SAMPLES_DIR;

// Object files held in memory, by the path the scene names.
struct MemoryObjects {
    std::map<std::string, std::shared_ptr<ObjectMesh>> files;
    std::shared_ptr<ObjectMesh> operator()(const std::string& path) const {
        auto it = files.find(path);
        if (it == files.end()) throw FormatError(path, "", "no such object file");
        return it->second;
    }
};

MemoryObjects objects() {
    MemoryObjects o;
    o.files["Objects/cube.lwo"] = std::make_shared<ObjectMesh>(unitCube());
    ObjectMesh two = unitCube();
    MeshLayer second = gridMesh(2, 2).layers[0];
    second.number = 2;
    second.parent = 1;
    two.layers.push_back(second);
    o.files["Objects/two.lwo"] = std::make_shared<ObjectMesh>(two);
    return o;
}

TEST(LwsSample, MoveXLoads) {
    std::filesystem::path file = kSamples / "move_x.lws";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the checked-in sample is missing: " << file;
    Scene s = loadLws(file);
    EXPECT_EQ(s.framesPerSecond, 30.0);
    EXPECT_EQ(s.firstFrame, 1);
    EXPECT_EQ(s.lastFrame, 60);
    EXPECT_EQ(s.currentFrame, 40);
    ASSERT_EQ(s.count(ItemType::Object), 1u);
    ASSERT_EQ(s.count(ItemType::Light), 1u);
    ASSERT_EQ(s.count(ItemType::Camera), 1u);

    const Item& cube = *s.item(0x10000000);
    EXPECT_EQ(cube.name, "simple_cube");
    ASSERT_TRUE(cube.object.mesh);
    EXPECT_EQ(cube.object.mesh->layers[0].points.size(), 8u);
    EXPECT_EQ(cube.object.filePath, "simple_cube.lwo");
    EXPECT_EQ(cube.displayLevel, 7);
    // The x channel's keys at frames 0, 20 and 40.
    const struct {
        int frame;
        double x;
    } keys[] = {{0, 0.0}, {20, 2.0691125392913818}, {40, -2.3748657703399658}};
    for (const auto& k : keys)
        EXPECT_NEAR(cube.motion.value(Channel::PositionX, s.timeOfFrame(k.frame)), k.x, 1e-12)
            << "frame " << k.frame;
    EXPECT_DOUBLE_EQ(cube.motion.value(Channel::ScaleX, 0.0), 0.97975808382034302);

    const Item& light = *s.item(0x20000000);
    EXPECT_EQ(light.name, "Light");
    EXPECT_EQ(light.light.type, LightType::Distant);
    EXPECT_EQ(light.light.shadowType, ShadowType::RayTrace);
    EXPECT_DOUBLE_EQ(light.motion.value(Channel::Heading, 0.0), 0.78539813999999997);
    ASSERT_EQ(light.plugins.size(), 1u);
    EXPECT_EQ(light.plugins[0].serverName, "DistantLight");

    const Item& camera = *s.item(0x30000000);
    EXPECT_EQ(s.currentCamera, camera.id);
    EXPECT_DOUBLE_EQ(camera.camera.zoomFactor, 3.2);
    EXPECT_EQ(camera.camera.frameWidth, 640);
    EXPECT_DOUBLE_EQ(camera.motion.value(Channel::PositionZ, 0.0), -6.384000301361084);
    EXPECT_DOUBLE_EQ(camera.motion.value(Channel::ScaleX, 0.0), 1.0); // six channels only

    EXPECT_DOUBLE_EQ(s.ambient.intensity, 0.05);
    EXPECT_FALSE(s.backdrop.gradient);
    EXPECT_EQ(s.render.mode, RenderMode::Realistic);
    EXPECT_EQ(s.render.recursionLimit, 16);
}

// A scene with a value in every field the file keeps.
Scene richScene() {
    SceneBuilder b;
    b.framesPerSecond(24).frameRange(0, 120, 2).currentFrame(12);
    auto cube = b.object("cube");
    cube.item().object.mesh = objects().files["Objects/cube.lwo"];
    cube.item().object.filePath = "Objects/cube.lwo";
    cube.item().object.dissolve = Envelope(0.25);
    cube.item().object.subdivisionRenderLevel = 5;
    cube.item().object.castShadow = false;
    cube.item().object.unseenByCamera = true;
    cube.key(Channel::PositionX, Key::tcb(0.0, 1.0, 0.5, -0.25, 0.125))
        .key(Channel::PositionX, Key::hermite(1.0, 2.0, 0.3, -0.4))
        .key(Channel::PositionX, Key::bezier2D(2.0, -1.0, -0.2, 0.1, 0.3, 0.2))
        .key(Channel::PositionX, Key::stepped(3.0, 4.0))
        .behaviors(Channel::PositionX, Behavior::Repeat, Behavior::OffsetRepeat)
        .scale({2.0, 3.0, 4.0});
    auto null = b.null("Instancer").parent(cube).pivot({0.5, -1.0, 2.0});
    null.plugin("CustomObjHandler", "Varnix", "{ PLUG\n  { SEED\n    1397048644 42\n  }\n}\n");
    null.item().plugins.back().enabled = false;
    null.item().displayLevel = 4;
    auto hidden = b.null("Hidden with spaces");
    hidden.item().visible = false;
    auto lamp = b.light("Spot", LightType::Spot).color({1.0, 0.5, 0.25}).position({0, 4, 0});
    lamp.item().light.intensity = Envelope();
    lamp.item().light.intensity.setKey(Key::linear(0.0, 0.5));
    lamp.item().light.intensity.setKey(Key::linear(1.0, 2.0));
    lamp.item().light.falloff = LightFalloff::InverseDistanceSquared;
    lamp.item().light.range = 12.5;
    lamp.item().light.coneAngle = 0.5;
    lamp.item().light.edgeAngle = 0.125;
    lamp.item().light.shadowColor = {0.1, 0.2, 0.3};
    lamp.item().light.quality = 2;
    lamp.item().light.affectSpecular = false;
    auto cam = b.camera("Main").position({0, 1, -5}).parent(lamp);
    CameraProperties& c = cam.item().camera;
    c.zoomFactor = 2.5;
    c.frameWidth = 320;
    c.frameHeight = 200;
    c.pixelAspect = 1.25;
    c.antialiasing = 9;
    c.samplesPerPixel = 4;
    c.depthOfField = true;
    c.focalDistance = 3.5;
    c.fStop = 2.8;
    b.camera("Second");
    b.plugin("VolumetricHandler", "Varnix", "{ PLUG\n  { SHAD\n    1229870164 1\n  }\n}\n");
    b.plugin("PixelFilterHandler", "Varnix");
    Scene& s = b.scene();
    s.ambient = {{0.5, 0.6, 0.7}, 0.125};
    s.backdrop.gradient = true;
    s.backdrop.zenith = {0.1, 0.2, 0.3};
    s.backdrop.skySqueeze = 3.0;
    s.fog = {FogType::NonLinear1, 1.0, 20.0, 0.1, 0.9, {0.4, 0.5, 0.6}};
    s.render.mode = RenderMode::Quickshade;
    s.render.rayTraceShadows = s.render.rayTraceRefraction = true;
    s.render.recursionLimit = 6;
    s.render.radiosity = true;
    s.render.causticsIntensity = 0.5;
    return b.build();
}

TEST(LwsRoundTrip, WriteReadWriteGivesTheSameScene) {
    Scene original = richScene();
    std::string first = writeLws(original);
    MemoryObjects objs = objects();
    Scene read = readLws(first, "rich.lws", std::ref(objs));
    EXPECT_EQ(writeLws(read), first);

    ASSERT_EQ(read.count(ItemType::Object), 3u);
    const Item& cube = *read.item(0x10000000);
    const Item& null = *read.item(0x10000001);
    EXPECT_EQ(cube.name, "cube");
    EXPECT_EQ(cube.object.mesh, objs.files["Objects/cube.lwo"]);
    EXPECT_TRUE(cube.object.unseenByCamera);
    EXPECT_FALSE(cube.object.castShadow);
    EXPECT_EQ(cube.object.subdivisionRenderLevel, 5);
    EXPECT_EQ(null.name, "Instancer");
    EXPECT_EQ(null.parent, cube.id);
    EXPECT_EQ(null.pivot, (Vec3{0.5, -1.0, 2.0}));
    EXPECT_EQ(null.displayLevel, 4);
    EXPECT_EQ(read.item(0x10000002)->name, "Hidden with spaces");
    EXPECT_FALSE(read.item(0x10000002)->visible);
    ASSERT_EQ(null.plugins.size(), 1u);
    EXPECT_FALSE(null.plugins[0].enabled);
    EXPECT_EQ(null.plugins[0].savedData, original.item(0x10000001)->plugins[0].savedData);

    const Envelope& x = cube.motion.channel(Channel::PositionX);
    const Envelope& x0 = original.item(0x10000000)->motion.channel(Channel::PositionX);
    ASSERT_EQ(x.keys().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(x.keys()[i].shape, x0.keys()[i].shape);
        EXPECT_EQ(x.keys()[i].params, x0.keys()[i].params);
    }
    EXPECT_EQ(x.preBehavior(), Behavior::Repeat);
    for (double t : {-1.0, 0.5, 2.5, 7.0})
        EXPECT_EQ(x.evaluate(t), x0.evaluate(t)) << t;

    const Item& lamp = *read.item(0x20000000);
    EXPECT_EQ(lamp.light.type, LightType::Spot);
    EXPECT_EQ(lamp.light.intensity.evaluate(0.5), 1.25);
    EXPECT_NEAR(lamp.light.coneAngle, 0.5, 1e-15);
    EXPECT_EQ(lamp.light.falloff, LightFalloff::InverseDistanceSquared);
    EXPECT_FALSE(lamp.light.affectSpecular);
    const Item& cam = *read.item(0x30000000);
    EXPECT_EQ(cam.parent, lamp.id);
    EXPECT_EQ(cam.camera.antialiasing, 9);
    EXPECT_EQ(cam.camera.samplesPerPixel, 4);
    EXPECT_EQ(cam.camera.frameHeight, 200);
    EXPECT_EQ(read.currentCamera, cam.id);

    ASSERT_EQ(read.plugins.size(), 2u);
    EXPECT_EQ(read.plugins[0].className, "VolumetricHandler");
    EXPECT_EQ(read.plugins[1].savedData, "");
    EXPECT_TRUE(read.backdrop.gradient);
    EXPECT_EQ(read.fog.type, FogType::NonLinear1);
    EXPECT_EQ(read.render.recursionLimit, 6);
    EXPECT_TRUE(read.render.rayTraceRefraction);
    EXPECT_FALSE(read.render.rayTraceReflection);
}

TEST(LwsRoundTrip, ParticleEmitterKeepsEverySetting) {
    const char* text =
        "LWSC\n5\nAddNullObject 10000000 Fountain\n"
        "ParticleEmitter 12.5 1.5 0 2 0.25 0.5 0 0.125 4000000000 0 -9.8 0 0.05 300\n"
        "AddNullObject 10000001 Plain\n";
    MemoryObjects objs = objects();
    Scene read = readLws(text, "fountain.lws", std::ref(objs));
    ASSERT_TRUE(read.item(0x10000000)->particles.has_value());
    EXPECT_FALSE(read.item(0x10000001)->particles.has_value());
    const ParticleEmitterSettings& p = *read.item(0x10000000)->particles;
    EXPECT_EQ(p.birthRate, 12.5);
    EXPECT_EQ(p.lifetime, 1.5);
    EXPECT_EQ(p.initialVelocity, (Vec3{0.0, 2.0, 0.25}));
    EXPECT_EQ(p.velocityVariation, (Vec3{0.5, 0.0, 0.125}));
    EXPECT_EQ(p.seed, 4000000000u);
    EXPECT_EQ(p.gravity, (Vec3{0.0, -9.8, 0.0}));
    EXPECT_EQ(p.size, 0.05);
    EXPECT_EQ(p.maxParticles, 300);

    const std::string written = writeLws(read);
    Scene again = readLws(written, "again.lws", std::ref(objs));
    ASSERT_TRUE(again.item(0x10000000)->particles.has_value());
    EXPECT_EQ(again.item(0x10000000)->particles->seed, p.seed);
    EXPECT_EQ(writeLws(again), written);
}

// Viewport colours are the user's: a scene written again shows every item in the colour it
// was read with, and items read without one take the host's colour for their type.
TEST(LwsRoundTrip, ViewportColoursAreKeptAsRead) {
    const char* text = "LWSC\n5\nAddNullObject 10000000 Red\nShowObject 6 1\n"
                       "AddNullObject 10000001 Custom\nShowObject 7 -1 0.1 0.2 0.3\n"
                       "AddNullObject 10000002 Plain\n"
                       "AddLight 20000000\nLightName Key\nShowLight 0 -1 0.5 0.5 0\n"
                       "AddCamera 30000000\nCameraName Cam\nShowCamera 1 4\n";
    MemoryObjects objs = objects();
    const std::string written = writeLws(readLws(text, "colours.lws", std::ref(objs)));
    for (const char* line : {"ShowObject 6 1\n", "ShowObject 7 -1 0.1 0.2 0.3\n",
                             "ShowObject 7 -1 0.376471 0.878431 0.941176\n",
                             "ShowLight 0 -1 0.5 0.5 0\n", "ShowCamera 1 4\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "missing from\n" << written;
}

// The shipped example scenes load with their objects, and are stable under write and read.
TEST(LwsExamples, EveryExampleSceneLoads) {
    const std::filesystem::path examples = VARNIX_EXAMPLES_DIR;
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".lws") continue;
        SCOPED_TRACE(entry.path().string());
        ++scenes;
        Scene s = loadLws(entry.path());
        EXPECT_GE(s.count(ItemType::Camera), 1u);
        bool instancer = false;
        for (const auto& it : s.items(ItemType::Object))
            for (const PluginEntry& p : it->plugins)
                instancer =
                    instancer || (p.className == "CustomObjHandler" && p.serverName == "Varnix");
        EXPECT_TRUE(instancer);
        std::string text = writeLws(s);
        ContentDirectoryLoader loader(examples);
        EXPECT_EQ(writeLws(readLws(text, "again.lws", std::ref(loader))), text);
    }
    EXPECT_GE(scenes, 4);
}

TEST(LwsRead, LayersOfOneFileShareTheMeshAndKeepTheirHierarchy) {
    const char* text = "LWSC\n4\n"
                       "LoadObjectLayer 1 10000003 Objects/two.lwo\n"
                       "LoadObjectLayer 2 10000007 Objects/two.lwo\n"
                       "AddNullObject 10000009 Child of seven\n"
                       "ParentItem 10000007\n";
    MemoryObjects objs = objects();
    Scene s = readLws(text, "layers.lws", std::ref(objs));
    const Item& first = *s.item(0x10000000);
    const Item& second = *s.item(0x10000001);
    EXPECT_EQ(first.object.mesh, second.object.mesh);
    EXPECT_EQ(second.object.layer, 2);
    EXPECT_EQ(second.name, "two:Layer 2");
    EXPECT_EQ(second.parent, first.id);               // from the object file's layer parent
    EXPECT_EQ(s.item(0x10000002)->parent, second.id); // file IDs mapped to load order
}

TEST(LwsRead, Version3ScenesNumberItemsInLoadOrder) {
    const char* text = "LWSC\n3\n"
                       "LoadObjectLayer 1 Objects/cube.lwo\n"
                       "AddNullObject My Null\n"
                       "AddLight\nLightName Key\nLightIntensity (envelope)\n"
                       "{ Envelope\n  2\n  Key 0 0 3 0 0 0 0 0 0\n  Key 2 1 3 0 0 0 0 0 0\n"
                       "  Behaviors 1 1\n}\n"
                       "AddCamera\nCameraName Cam\nParentItem 20000000\n";
    MemoryObjects objs = objects();
    Scene s = readLws(text, "v3.lws", std::ref(objs));
    EXPECT_EQ(s.item(0x10000001)->name, "My Null");
    EXPECT_EQ(s.item(0x20000000)->name, "Key");
    EXPECT_DOUBLE_EQ(s.item(0x20000000)->light.intensity.evaluate(0.5), 1.0);
    EXPECT_EQ(s.item(0x30000000)->parent, ItemId{0x20000000});
}

// A 100,000-deep parent chain (about 5 MB) loads with every parent in place: the reader sets the
// hierarchy in one batch, not with one walk up the chain per ParentItem line.
TEST(LwsRead, AHundredThousandDeepChainLoads) {
    constexpr std::uint32_t kDepth = 100000;
    std::string text = "LWSC\n5\n\n";
    char line[64];
    for (std::uint32_t i = 0; i < kDepth; ++i) {
        std::snprintf(line, sizeof line, "AddNullObject %08X N%u\n", 0x10000000u + i, i);
        text += line;
        if (i == 0) continue;
        std::snprintf(line, sizeof line, "ParentItem %08X\n", 0x10000000u + i - 1);
        text += line;
    }
    MemoryObjects objs = objects();
    const Scene s = readLws(text, "chain.lws", std::ref(objs));
    std::uint32_t depth = 0;
    for (ItemId p = s.parentOf(0x10000000u + kDepth - 1); p != kNullItem; p = s.parentOf(p))
        ++depth;
    EXPECT_EQ(depth, kDepth - 1);
}

TEST(LwsRead, ObjectFileLayersBecomeItemsWithTheirHierarchy) {
    Scene s;
    std::vector<ItemId> ids =
        addObjectLayers(s, objects().files["Objects/two.lwo"], "Objects/two.lwo");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(s.item(ids[0])->name, "two:Layer 1");
    EXPECT_EQ(s.item(ids[1])->parent, ids[0]);
    EXPECT_EQ(s.item(ids[1])->object.layer, 2);
}

TEST(LwsWrite, RefusesWhatTheFileCannotHold) {
    const struct {
        const char* name;
        std::function<void(Scene&)> change;
    } cases[] = {
        {"mesh without path",
         [](Scene& s) { s.addObject("Built", std::make_shared<ObjectMesh>(unitCube())); }},
        {"line break in a name", [](Scene& s) { s.addNull("two\nlines"); }},
        {"EndPlugin in plug-in data",
         [](Scene& s) {
             s.addNull("N").plugins.push_back(
                 {"CustomObjHandler", "Varnix", true, "a\n EndPlugin\n"});
         }},
    };
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        EXPECT_THROW(writeLws(s), FormatError) << c.name;
    }
}

struct BadScene {
    const char* name;
    const char* text;
    int line;
    const char* message;
};

const BadScene kBadScenes[] = {
    {"empty", "", 1, "not a scene file"},
    {"old version", "LWSC\n2\n", 2, "version 2"},
    {"bad number", "LWSC\n5\nFramesPerSecond fast\n", 3, "'fast' is not a number"},
    {"missing value", "LWSC\n5\nFirstFrame\n", 3, "lacks its value"},
    {"zero fps", "LWSC\n5\nFramesPerSecond 0\n", 3, "must be positive"},
    {"envelope short of keys",
     "LWSC\n5\nAddNullObject 10000000 N\nObjectMotion\nChannel 0\n{ Envelope\n  3\n"
     "  Key 1 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n",
     6, "announces 3 keys but holds 1"},
    {"envelope unterminated",
     "LWSC\n5\nAddNullObject 10000000 N\nChannel 0\n{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n", 5,
     "no closing"},
    {"bad span type",
     "LWSC\n5\nAddNullObject 10000000 N\nChannel 0\n{ Envelope\n  1\n  Key 1 0 9 0 0 0 0 0 0\n}\n",
     7, "unknown span type 9"},
    {"block unterminated", "LWSC\n5\n{ Mystery\n  { Inner\n  }\n", 3, "no closing"},
    {"plugin unterminated",
     "LWSC\n5\nAddNullObject 10000000 N\nPlugin CustomObjHandler 1 Varnix\n{ PLUG\n", 4,
     "no EndPlugin"},
    {"item plugin outside item", "LWSC\n5\nPlugin CustomObjHandler 1 Varnix\nEndPlugin\n", 3,
     "outside any item"},
    {"unknown parent", "LWSC\n5\nAddNullObject 10000000 N\nParentItem 10000005\n", 4,
     "names no item"},
    {"parent cycle",
     "LWSC\n5\nAddNullObject 10000000 A\nParentItem 10000001\nAddNullObject 10000001 B\n"
     "ParentItem 10000000\n",
     6, "parent cycle"},
    {"cycle before an unknown parent",
     "LWSC\n5\nAddNullObject 10000000 A\nParentItem 10000001\nAddNullObject 10000001 B\n"
     "ParentItem 10000000\nAddNullObject 10000002 C\nParentItem 10000009\n",
     6, "parent cycle"},
    {"duplicate id", "LWSC\n5\nAddNullObject 10000000 A\nAddNullObject 10000000 B\n", 4,
     "used twice"},
    {"wrong id type", "LWSC\n5\nAddLight 10000000\n", 3, "does not name an item of this kind"},
    {"missing object", "LWSC\n5\nLoadObjectLayer 1 10000000 Objects/none.lwo\n", 3,
     "no such object file"},
    {"missing layer", "LWSC\n5\nLoadObjectLayer 3 10000000 Objects/cube.lwo\n", 3, "no layer 3"},
    {"particle emitter short of values",
     "LWSC\n5\nAddNullObject 10000000 N\nParticleEmitter 10 2 0 1 0 0 0 0 7 0 -9.8 0 0.1\n", 4,
     "lacks its value"},
    {"particle emitter negative count",
     "LWSC\n5\nAddNullObject 10000000 N\nParticleEmitter 10 2 0 1 0 0 0 0 7 0 -9.8 0 0.1 -5\n", 4,
     "out of range"},
    {"particle emitter outside item",
     "LWSC\n5\nParticleEmitter 10 2 0 1 0 0 0 0 7 0 -9.8 0 0.1 9\n", 3, "outside any item"},
    {"channel without envelope", "LWSC\n5\nAddNullObject 10000000 N\nChannel 0\nKey\n", 5,
     "has no envelope block"},
};

class LwsBadInput : public ::testing::TestWithParam<BadScene> {};

TEST_P(LwsBadInput, NamesFileAndLine) {
    const BadScene& c = GetParam();
    MemoryObjects objs = objects();
    try {
        readLws(c.text, "bad.lws", std::ref(objs));
        FAIL() << "no error for " << c.name;
    } catch (const FormatError& e) {
        EXPECT_EQ(e.file(), "bad.lws");
        EXPECT_EQ(e.place(), "line " + std::to_string(c.line)) << e.what();
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LwsBadInput, ::testing::ValuesIn(kBadScenes), [](const auto& test) {
    std::string n = test.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

// Every prefix of a full scene either reads or gives FormatError.
TEST(LwsBadInput, EveryTruncationReadsOrFails) {
    std::string text = writeLws(richScene());
    MemoryObjects objs = objects();
    for (std::size_t n = 0; n < text.size(); n += 5) {
        try {
            readLws(std::string_view(text).substr(0, n), "cut.lws", std::ref(objs));
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), "cut.lws");
        }
    }
}

// Files on disk, in the host's content/Scenes layout: objects are found in the scene's folder or
// its parent, never through "..", and a broken object file is reported with the scene line and the
// object's own place. (Confinement to the content directory: content_directory_test.cpp.)
class LwsContentDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("varnix_lws_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Objects");
        std::filesystem::create_directories(root_ / "Scenes");
        saveLwo2(unitCube(), root_ / "Objects" / "cube.lwo");
        std::ofstream(root_ / "Objects" / "broken.lwo") << "FORM garbage";
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path scene(const std::string& objectLine) {
        std::filesystem::path p = root_ / "Scenes" / "shot.lws";
        std::ofstream(p) << "LWSC\n5\n\n" << objectLine << "\n";
        return p;
    }

    std::filesystem::path root_;
};

TEST_F(LwsContentDirectory, RelativePathsSearchTheSceneFolderThenItsParent) {
    Scene s = loadLws(scene("LoadObjectLayer 1 10000000 Objects/cube.lwo"));
    ASSERT_TRUE(s.item(0x10000000)->object.mesh);
    EXPECT_EQ(s.item(0x10000000)->object.mesh->layers[0].points.size(), 8u);
    // An absolute path from another machine is looked up by its file name.
    std::filesystem::copy_file(root_ / "Objects" / "cube.lwo", root_ / "Scenes" / "cube.lwo");
    EXPECT_NO_THROW(loadLws(scene("LoadObjectLayer 1 10000000 D:/work/Objects/cube.lwo")));
}

TEST_F(LwsContentDirectory, FaultsNameSceneLineAndObject) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"LoadObjectLayer 1 10000000 ../Objects/cube.lwo", "may not leave"},
        {"LoadObjectLayer 1 10000000 Objects/broken.lwo", "broken.lwo: byte 4: file truncated"},
        {"LoadObjectLayer 1 10000000 Objects/absent.lwo", "no such object file"},
        {"LoadObjectLayer 1 10000000 Objects", "no such object file"}, // a folder
    };
    for (const auto& c : cases) {
        std::filesystem::path p = scene(c.line);
        try {
            loadLws(p);
            ADD_FAILURE() << c.line;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.file(), p.string());
            EXPECT_EQ(e.place(), "line 4");
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(loadLws(root_ / "Scenes"), FormatError); // a folder, not a scene
}

} // namespace
} // namespace refhost
