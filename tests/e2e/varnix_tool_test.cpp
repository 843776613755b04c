// The built varnix tool on sample and example scenes: `info` in both forms, `save` keeping every
// Varnix setting, and bad input reported with the file named and a non-zero exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/formats/lwo2_surface.h"
#include "refhost/session/tint_gradient_record.h"

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(VarnixTool, HelpListsTheCommands) {
    // Runs without a scene or any other argument, so help must not depend on input files.
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("info"));
    EXPECT_THAT(run.out, HasSubstr("save"));
}

// `render --alpha`: the PNG holds four channels; the backdrop is clear and the opaque instance
// (the cube at the null, in the middle of the frame) opaque.
TEST(VarnixTool, RenderWritesPngWithAlphaOnRequest) {
    ScratchFolder folder;
    const auto png = folder / "null.png";
    const ToolRun run = runTool({"render", (kExamples / "instancer_on_null.lws").string(), "-o",
                                 png.string(), "--size", "64x48", "--alpha", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int w = 0, h = 0, channels = 0;
    // The last argument 0 keeps the channel count of the file. Asking for 4 would make the decoder
    // add an opaque alpha, and the test could no longer tell whether the tool wrote one.
    unsigned char* p = stbi_load(png.c_str(), &w, &h, &channels, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(channels, 4);
    // The width is asserted because the centre offset below is built from it.
    ASSERT_EQ(w, 64);
    EXPECT_EQ(p[3], 0);                       // corner: backdrop
    // Row 24, column 32 of the 64 by 48 picture: pixel 24 * 64 + 32 = 1568, four bytes each, and
    // alpha is the fourth, so byte 6275.
    EXPECT_EQ(p[4 * (24 * 64 + 32) + 3], 255); // centre: the cube
    stbi_image_free(p);
}

TEST(VarnixTool, InfoShowsTheSampleCubeAndItsMotion) {
    const std::string scene = (kTestData / "samples" / "move_x.lws").string();
    const ToolRun text = runTool({"info", scene});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("Object 0x10000000 \"simple_cube\""));
    EXPECT_THAT(text.out, HasSubstr("Mesh: 8 points, 6 polygons"));
    EXPECT_THAT(text.out, HasSubstr("Motion keys: Position X 3, Position Y 1"));
    // The time follows from 30 frames per second: 40 / 30 = 1.33333. The text rounds to six
    // significant digits, so the full value of the position is checked in the JSON below.
    EXPECT_THAT(text.out,
                HasSubstr("Position at current frame 40 (1.33333 s): (-2.37487, -0.04, 0)"));
    EXPECT_THAT(text.out, HasSubstr("LightHandler \"DistantLight\" (enabled)"));

    // The same scene again as JSON, where numbers keep their precision and can be compared with a
    // tolerance instead of as printed text.
    const ToolRun run = runTool({"info", "--json", scene});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json info = json::parse(run.out);
    EXPECT_EQ(info["currentFrame"], 40);
    const json& cube = info["items"][0];
    EXPECT_EQ(cube["id"], "0x10000000");
    EXPECT_EQ(cube["type"], "Object");
    EXPECT_EQ(cube["points"], 8);
    EXPECT_EQ(cube["polygons"], 6);
    EXPECT_EQ(cube["motion"]["keys"]["Position X"], 3);
    const json& positions = cube["motion"]["positions"];
    // The motion is sampled at three frames, and the checks below index all three, so a different
    // count stops the test here.
    ASSERT_EQ(positions.size(), 3u);
    // Frame 40 sits on the last key; frame 60 lies after it, where the envelope stays constant.
    EXPECT_EQ(positions[1]["frame"], 40);
    EXPECT_NEAR(positions[1]["position"][0].get<double>(), -2.3748657703399658, 1e-9);
    EXPECT_EQ(positions[2]["frame"], 60);
    EXPECT_NEAR(positions[2]["position"][0].get<double>(), -2.3748657703399658, 1e-9);
    EXPECT_NEAR(positions[2]["position"][1].get<double>(), -0.04, 1e-7);
    // Frame 1 lies between the first two keys, moving from 0 towards 2.069.
    EXPECT_GT(positions[0]["position"][0].get<double>(), 0.0);
    // The value between two keys depends on the curve, so it is only bounded by the keys' own
    // values and not pinned to a number.
    EXPECT_LT(positions[0]["position"][0].get<double>(), 2.0691125392913818);
}

TEST(VarnixTool, InfoShowsEveryInstancerSettingWithThePanelLabels) {
    const ToolRun run =
        runTool({"info", "--json", (kTestData / "scenes" / "varnix_settings.lws").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json info = json::parse(run.out);
    // Items are addressed by their place in the scene, so the name is asserted first; adding an
    // item before this one in the scene file would shift the index.
    const json& spawner = info["items"][1];
    ASSERT_EQ(spawner["name"], "Spawner");
    EXPECT_EQ(spawner["parent"]["name"], "Target");
    ASSERT_EQ(spawner["plugins"].size(), 2u);
    // The second plug-in is disabled and must still be listed: info reports what the scene holds,
    // not just what is active.
    EXPECT_EQ(spawner["plugins"][1]["enabled"], false);

    const json& plugin = spawner["plugins"][0];
    // The description has one name per entry to clone. Both entries use the same cube, so its name
    // appears twice and is not merged.
    EXPECT_EQ(plugin["description"], "Varnix: simple_cube, simple_cube");
    const json& settings = plugin["settings"];
    EXPECT_EQ(settings["Emitter Type"], "Polygons");
    EXPECT_EQ(settings["Preview Type"], "Bounding Box");
    EXPECT_EQ(settings["Random Seed"], 777);
    const json& entry = settings["Objects to Clone"][0];
    EXPECT_EQ(entry["Object to Clone"]["name"], "simple_cube");
    EXPECT_EQ(entry["Density"], 0.5);
    EXPECT_EQ(entry["Density Map"], "dens");
    EXPECT_EQ(entry["Apply Transform"], "Replace Base Transform");
    EXPECT_EQ(entry["Rotation"], "Point At");
    // Exact comparison works for these lists because the values, such as 0.25 and 0.75, are sums
    // of powers of two and lose nothing on the way through float or double.
    EXPECT_EQ(entry["Minimum Rotation"], json::array({-1.0, -0.5, 0.0}));
    EXPECT_EQ(entry["Maximum Rotation"], json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(entry["Rotation Step"], json::array({0.25, 0.0, 0.0}));
    EXPECT_EQ(entry["Target Item"]["id"], "0x10000002");
    EXPECT_EQ(entry["Orientation"], "Spinning (per frame)");
    EXPECT_EQ(entry["Scaling"], "Random Scale");
    EXPECT_EQ(entry["Minimum Scale"], json::array({0.5, 0.75, 1.0}));
    EXPECT_EQ(entry["Maximum Scale"], json::array({2.0, 3.0, 4.0}));
    EXPECT_EQ(entry["Weight Map"], "size");
    // The second entry uses another rotation mode than the first, which shows that settings are
    // read per entry.
    EXPECT_EQ(settings["Objects to Clone"][1]["Rotation"], "Parking Lot");

    EXPECT_EQ(info["scenePlugins"][0]["class"], "VolumetricHandler");
    EXPECT_EQ(info["scenePlugins"][1]["class"], "PixelFilterHandler");
}

// The painted cube of the demo carries the tint shader: info shows its gradient's keys, in text
// and JSON.
TEST(VarnixTool, InfoShowsTheTintGradientsOnAnObjectsSurfaces) {
    const std::string scene = (kExamples / "demo.lws").string();
    const ToolRun text = runTool({"info", scene});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The header and the first two keys are matched as one string, so their order, line breaks and
    // indentation are part of what is checked.
    EXPECT_THAT(text.out, HasSubstr("  Tint shaders:\n    Surface \"Painted\" (enabled): 4 keys\n"
                                    "      at 0: colour 1, 0.6, 0.15\n"
                                    "      at 0.35: colour 0.9, 0.2, 0.25\n"));
    const ToolRun run = runTool({"info", "--json", scene});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json info = json::parse(run.out);
    // Unlike the index operator, at() throws when a name or position is missing, so absent tint
    // data fails the test with an error that says what was not found.
    const json& tint = info.at("items").at(0).at("tintShaders").at(0);
    EXPECT_EQ(tint["surface"], "Painted");
    EXPECT_EQ(tint["readable"], true);
    ASSERT_EQ(tint["keys"].size(), 4u);
    // Compared as floats because values such as 0.65 have no exact binary form; a double
    // comparison would see the rounding from storage.
    EXPECT_FLOAT_EQ(tint["keys"][3]["position"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(tint["keys"][3]["colour"][1].get<float>(), 0.75f);
}

// A gradient whose saved state ends early, or names more keys than it holds, is shown as damaged;
// a block of another server is not a tint shader.
TEST(VarnixTool, ADamagedTintGradientIsReportedNotGuessed) {
    using Bytes = std::vector<std::uint8_t>;
    const Bytes oneKey = {'G', 'R', 'A', 'D', 0, 32, 'G', 'R', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 1,
                          0x3f, 0x80, 0, 0, 0x3f, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes tooMany = oneKey;
    // Differs from the good block in a single byte, with the length unchanged, so the refusal must
    // come from checking the contents against the size.
    tooMany[17] = 9;
    // The first 20 bytes of the good block: enough to begin reading, but it ends before the key
    // data is complete.
    const Bytes cut(oneKey.begin(), oneKey.begin() + 20);
    ObjectMesh mesh;
    Surface& s = mesh.ensureSurface("Tinted");
    for (const Bytes& data : {oneKey, tooMany, cut})
        s.blocks.push_back(lwo2::makeShaderBlock("Varnix", data));
    // Carries the same readable bytes as the first block, so nothing but the server name can
    // exclude it.
    s.blocks.push_back(lwo2::makeShaderBlock("Other", oneKey));
    const std::vector<TintGradientRecord> tints = tintGradients(mesh);
    // Four blocks went in and three come out, in the order they were added, which the indices
    // below rely on. The damaged ones keep their place in the list instead of being dropped.
    ASSERT_EQ(tints.size(), 3u);
    ASSERT_TRUE(tints[0].readable);
    ASSERT_EQ(tints[0].keys.size(), 1u);
    EXPECT_EQ(tints[0].keys[0].position, 1.0);
    EXPECT_EQ(tints[0].keys[0].colour[0], 1.0);
    // A damaged gradient must hold no keys at all, not the ones read before the damage was met, so
    // that a partial gradient is never shown as whole.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_FALSE(tints[i].readable) << i;
        EXPECT_TRUE(tints[i].keys.empty()) << i;
    }
}

// The scene's folder tree copied into a scratch folder, so the saved scene finds its objects.
struct RoundTripCase {
    std::filesystem::path root;  // copied whole
    std::filesystem::path scene; // relative to root
};

// Holds no state; each test body makes its own scratch folder, so the scenes do not affect one
// another.
class VarnixToolRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(VarnixToolRoundTrip, SaveKeepsEverySetting) {
    ScratchFolder scratch;
    std::filesystem::copy(GetParam().root, scratch.path(),
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path scene = scratch.path() / GetParam().scene;
    // Saved beside the original, so that relative object paths lead to the same files from both
    // scenes.
    const std::filesystem::path resaved = scene.parent_path() / "resaved.lws";

    const ToolRun before = runTool({"info", "--json", scene.string()});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    const ToolRun save = runTool({"save", scene.string(), "-o", resaved.string()});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    // A clean exit is not enough: a warning on saving would mean that something in the scene was
    // not carried over quietly.
    EXPECT_EQ(save.err, "");
    const ToolRun after = runTool({"info", "--json", resaved.string()});
    ASSERT_EQ(after.exitCode, 0) << after.err;

    json a = json::parse(before.out);
    json b = json::parse(after.out);
    // The two runs read files of different names, so this entry must differ and is taken out
    // before the comparison; everything else has to be equal.
    a.erase("file");
    b.erase("file");
    EXPECT_EQ(a, b);
    // The settings were written by the module, not copied from the old text: every Varnix
    // instancer's block holds the full list chunk now.
    const std::string written = readFile(resaved);
    std::size_t instancers = 0, lists = 0;
    // Finds each handler line and compares the six characters before its line end with "Varnix",
    // adding 1 or 0, so other handlers do not count. Stepping at by one keeps find from returning
    // the same match forever.
    for (std::size_t at = 0;
         (at = written.find("Plugin CustomObjHandler", at)) != std::string::npos; ++at)
        instancers += written.compare(written.find('\n', at) - 6, 6, "Varnix") == 0;
    for (std::size_t at = 0; (at = written.find("{ EMOB", at)) != std::string::npos; ++at)
        ++lists;
    // A scene without a Varnix instancer passes with 0 on both sides.
    EXPECT_EQ(lists, instancers);
    // Nothing but the scene itself is left in the folder.
    for (const auto& file : std::filesystem::directory_iterator(scene.parent_path()))
        EXPECT_THAT(file.path().filename().string(), Not(HasSubstr("partial")));
}

std::vector<RoundTripCase> roundTripCases() {
    std::vector<RoundTripCase> cases{{kTestData, "samples/move_x.lws"},
                                     {kTestData, "scenes/varnix_settings.lws"}};
    // A scene put into the examples folder joins the test by itself. Subfolders are not searched,
    // and the bare file name suffices because root is that same folder.
    for (const auto& file : std::filesystem::directory_iterator(kExamples))
        if (file.path().extension() == ".lws") cases.push_back({kExamples, file.path().filename()});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenes, VarnixToolRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& test) {
                             // The test framework accepts only letters, digits and underscores
                             // here, so "my-scene" becomes "my_scene". Names must also be unique,
                             // and the root is not part of them: two scenes whose stems become
                             // equal would clash.
                             std::string name = test.param.scene.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(VarnixTool, BadInputExitsNonZeroAndNamesTheFile) {
    ScratchFolder scratch;
    std::filesystem::copy(kTestData, scratch.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path scenes = scratch.path() / "scenes";

    const std::string missing = (scenes / "missing.lws").string();
    writeFile(scenes / "bad_number.lws", "LWSC\n5\n\nFirstFrame one\n");
    std::string damaged = readFile(scenes / "varnix_settings.lws");
    // The replacement is as long as the original, so the rest of the text stays in place. If the
    // number were not in the file, replace would throw for the position npos and fail the test,
    // instead of leaving an undamaged scene.
    damaged.replace(damaged.find("1604"), 4, "9999"); // an "EMOB" version nobody wrote
    writeFile(scenes / "damaged.lws", damaged);

    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> named; // what the message must name
    };
    // Between them the cases fail at different stages: opening the scene, parsing a line, a
    // plug-in reading its data, loading the module, writing the output, and reading the command
    // line. FirstFrame is the fourth line of its file, after the two header lines and a blank one.
    const Case cases[] = {
        {{"info", missing}, {missing}},
        {{"info", (scenes / "bad_number.lws").string()}, {"bad_number.lws", "line 4"}},
        {{"info", (scenes / "damaged.lws").string()},
         {"damaged.lws", "item \"Spawner\"", "CustomObjHandler \"Varnix\"", "EMOB"}},
        {{"--module", "/no/such/module.so", "info", (scenes / "varnix_settings.lws").string()},
         {"/no/such/module.so"}},
        {{"save", (scenes / "damaged.lws").string(), "-o", (scenes / "out.lws").string()},
         {"damaged.lws"}},
        {{"save", (scenes / "varnix_settings.lws").string(), "-o",
          (scenes / "no_folder" / "out.lws").string()},
         {"no_folder"}},
        {{"info"}, {"scene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ToolRun run = runTool(c.arguments);
        EXPECT_NE(run.exitCode, 0);
        for (const std::string& name : c.named)
            EXPECT_THAT(run.err, HasSubstr(name));
    }

    // A failed save leaves the old output as it was and nothing half-written beside it.
    writeFile(scenes / "out.lws", "old");
    // The same save as in the table, now with an existing file at the output path, so overwriting
    // it too early would show.
    EXPECT_NE(
        runTool({"save", (scenes / "damaged.lws").string(), "-o", (scenes / "out.lws").string()})
            .exitCode,
        0);
    EXPECT_EQ(readFile(scenes / "out.lws"), "old");
    for (const auto& file : std::filesystem::directory_iterator(scenes))
        EXPECT_THAT(file.path().filename().string(), Not(HasSubstr("partial")));
}

} // namespace
} // namespace refhost::e2e
