// `varnix bake` end to end: every example baked into a scratch folder loads again from there; its
// baked objects hold exactly the polygons of the instances `varnix nodes` lists, at the places
// nodes' toWorld puts the representatives' rendered points. Also the refusal above the polygon
// limit and bad input, neither of which writes anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/subdiv/frozen_mesh.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The items a representative clones: the item when it is an object, then the objects below it,
// depth first with the last child first.
std::vector<ItemId> clonedItems(const Scene& scene, ItemId representative) {
    std::vector<ItemId> out;
    std::vector<ItemId> stack{representative};
    while (!stack.empty()) {
        const ItemId top = stack.back();
        stack.pop_back();
        const Item* item = scene.item(top);
        if (!item) continue;
        if (item->type == ItemType::Object) out.push_back(top);
        for (ItemId child : scene.children(top))
            stack.push_back(child);
    }
    return out;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

struct BakeCase {
    const char* scene;
    const char* frame;
};

class BakeExamples : public ::testing::TestWithParam<BakeCase> {};

TEST_P(BakeExamples, TheBakedObjectsHoldEveryInstancesPolygonsWhereNodesPutsThem) {
    const BakeCase c = GetParam();
    const std::string scenePath = (kExamples / c.scene).string();
    ScratchFolder folder;
    const std::filesystem::path out = folder / "baked.lws";
    const ToolRun nodesRun = runTool({"nodes", scenePath, "--frame", c.frame, "--format", "json"});
    ASSERT_EQ(nodesRun.exitCode, 0) << nodesRun.err;
    const ToolRun bakeRun = runTool({"bake", scenePath, "-o", out.string(), "--frame", c.frame});
    ASSERT_EQ(bakeRun.exitCode, 0) << bakeRun.err;
    // Everything the baked scene names (objects, their images) is found from its own folder.
    const ToolRun renderRun = runTool({"render", out.string(), "-o", (folder / "b.png").string(),
                                       "--size", "16x12", "--quiet"});
    EXPECT_EQ(renderRun.exitCode, 0);
    EXPECT_EQ(renderRun.err.find("warning"), std::string::npos) << renderRun.err;

    const Scene original = loadLws(scenePath);
    const Scene baked = loadLws(out); // loads from the folder it was written to
    const double time = original.timeOfFrame(std::stod(c.frame));

    // The nodes of each instancer item, in order.
    std::map<std::string, std::vector<json>> nodesOf;
    for (const json& row : json::parse(nodesRun.out))
        nodesOf[row.at("item").get<std::string>()].push_back(row);
    ASSERT_FALSE(nodesOf.empty());

    for (const auto& [itemText, rows] : nodesOf) {
        SCOPED_TRACE("instancer " + itemText);
        const auto itemId = static_cast<ItemId>(std::stoul(itemText, nullptr, 16));
        const Item* instancer = original.item(itemId);
        ASSERT_NE(instancer, nullptr);
        ASSERT_EQ(instancer->plugins.size(), 1u) << "the examples carry one instancer per item";
        const InstancerSettings settings = decodeInstancerSettings(instancer->plugins[0].savedData);

        // The instancer's item stays, without its plug-in; its object stands beside it.
        const Item* kept = baked.item(itemId);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->name, instancer->name);
        EXPECT_TRUE(kept->plugins.empty());
        const Item* object = baked.findByName("baked_" + instancer->name);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->object.mesh, nullptr);
        const MeshLayer& layer = *object->object.mesh->layer(1);

        // Expected: for each node, every cloned item's rendered points moved by toWorld.
        std::size_t point = 0, polygons = 0;
        for (const json& row : rows) {
            const auto& entry =
                settings.entries.at(static_cast<std::size_t>(row.at("representative").get<int>()));
            float m[12];
            for (int i = 0; i < 12; ++i)
                m[i] = row.at("toWorld").at(static_cast<std::size_t>(i)).get<float>();
            for (ItemId cloned : clonedItems(original, entry.object)) {
                const auto mesh = frozenMesh(*original.item(cloned));
                if (!mesh) continue;
                polygons += mesh->polygons.size();
                for (const Vec3& w : worldPoints(original, cloned, *mesh, time)) {
                    const double p[3] = {static_cast<float>(w.x), static_cast<float>(w.y),
                                         static_cast<float>(w.z)};
                    ASSERT_LT(point, layer.points.size());
                    const MeshPoint& b = layer.points[point++];
                    const float bakedPoint[3] = {b.x, b.y, b.z};
                    for (int r = 0; r < 3; ++r) {
                        const double expected =
                            m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
                        ASSERT_NEAR(bakedPoint[r], expected, 1e-5 * (1.0 + std::abs(expected)))
                            << "point " << point - 1 << " axis " << r;
                    }
                }
            }
        }
        EXPECT_EQ(point, layer.points.size());
        EXPECT_EQ(layer.polygons.size(), polygons);
        // Every polygon's surface is defined in the baked object.
        for (const MeshPolygon& p : layer.polygons)
            ASSERT_NE(object->object.mesh->surface(p.surface), nullptr) << p.surface;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, BakeExamples,
                         ::testing::Values(BakeCase{"instancer_on_null.lws", "1"},
                                           BakeCase{"instancer_on_points.lws", "1"},
                                           BakeCase{"instancer_on_polygons.lws", "1"},
                                           BakeCase{"particles.lws", "40"},
                                           BakeCase{"weight_maps.lws", "1"},
                                           BakeCase{"textured.lws", "1"},
                                           BakeCase{"demo.lws", "12"},
                                           BakeCase{"surface.lws", "1"}),
                         [](const ::testing::TestParamInfo<BakeCase>& example) {
                             const std::string name = example.param.scene;
                             return name.substr(0, name.find('.'));
                         });

TEST(Bake, TheRepresentativesVertexMapsAndSurfacesComeWithEveryInstance) {
    ScratchFolder folder;
    ObjectMesh clone = gridMesh(3, 3, 0.5, "Leaf");
    VertexMap& weight = clone.layers[0].vertexMap(fourCC("WGHT"), "Density", 1);
    for (std::uint32_t p = 0; p < 9; ++p)
        weight.pointValues[p] = {0.1f * static_cast<float>(p)};
    InstancerSettings settings;
    settings.entries.emplace_back().object = 0x10000000;
    // A 2 x 1 point grid: two instances of the clone.
    const std::filesystem::path scene =
        writeInstancerScene(folder, {{"clone.lwo", clone}, {"pair.lwo", gridMesh(2, 1, 3.0)}}, "",
                   0x10000001, settings);
    const ToolRun run = runTool({"bake", scene.string(), "-o", (folder / "out.lws").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Scene baked = loadLws(folder / "out.lws");
    const Item* object = baked.findByName("out_pair");
    ASSERT_NE(object, nullptr);
    const MeshLayer& layer = *object->object.mesh->layer(1);
    ASSERT_EQ(layer.points.size(), 18u);
    EXPECT_NE(object->object.mesh->surface("Leaf"), nullptr);
    const VertexMap* density = layer.findVertexMap(fourCC("WGHT"), "Density");
    ASSERT_NE(density, nullptr);
    ASSERT_EQ(density->pointValues.size(), 18u);
    // The second instance's points follow the first's nine, with the same values.
    EXPECT_EQ(density->pointValues.at(4), std::vector<float>{0.4f});
    EXPECT_EQ(density->pointValues.at(13), std::vector<float>{0.4f});
    EXPECT_EQ(layer.points[13].x - layer.points[4].x, 3.0f); // the instances stand 3 apart
}

// A scratch scene: a square of `side` quads on a side carries a "Surface" instancer cloning a
// grid object of `cloneSide` quads on a side.
std::filesystem::path surfaceScene(const ScratchFolder& folder, int side, int cloneSide,
                                   bool degenerate = false) {
    ObjectMesh emitter = gridMesh(side + 1, side + 1, 1.0);
    if (degenerate) {
        MeshPolygon& line = emitter.layers[0].polygons.emplace_back();
        line.vertices = {0, 1};
        line.surface = "Default";
    }
    InstancerSettings settings;
    settings.emitterType = 2;
    settings.entries.emplace_back().object = 0x10000000;
    return writeInstancerScene(folder,
                      {{"clone.lwo", gridMesh(cloneSide + 1, cloneSide + 1, 0.01)},
                       {"emitter.lwo", emitter}},
                      "", 0x10000001, settings);
}

TEST(Bake, RefusesMoreThanTheStatedPolygonCountAndWritesNothing) {
    ScratchFolder folder;
    // 20 x 20 quads carry 400 * 256 = 102,400 instances of 49 polygons: 5,017,600 polygons.
    const std::filesystem::path scene = surfaceScene(folder, 20, 7);
    const std::vector<std::string> before = filesIn(folder.path());
    const ToolRun run = runTool({"bake", scene.string(), "-o", (folder / "out.lws").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(scene.string()));
    EXPECT_THAT(run.err, HasSubstr("4000000 polygons"));
    EXPECT_EQ(filesIn(folder.path()), before);

    // Below the limit the same kind of scene bakes: 4 quads, 1,024 instances of 49 polygons.
    ScratchFolder small;
    const ToolRun fits = runTool({"bake", surfaceScene(small, 2, 7).string(), "-o",
                                  (small / "out.lws").string()});
    ASSERT_EQ(fits.exitCode, 0) << fits.err;
    const Scene baked = loadLws(small / "out.lws");
    const Item* object = baked.findByName("out_emitter");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->object.mesh->layer(1)->polygons.size(), 1024u * 49u);
}

TEST(Bake, BadInputNamesTheFileAndWritesNothing) {
    ScratchFolder folder;
    const std::filesystem::path degenerate = surfaceScene(folder, 1, 1, true);
    const std::vector<std::string> before = filesIn(folder.path());
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"bake", (folder / "missing.lws").string(), "-o", (folder / "out.lws").string()},
         (folder / "missing.lws").string()},
        {{"bake", degenerate.string(), "-o", (folder / "out.lws").string()},
         "building the instances failed"},
        {{"bake", (kExamples / "surface.lws").string(), "-o", folder.path().string() + "/"},
         "must name a scene file"},
        {{"bake", (kExamples / "surface.lws").string()}, "--output"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(filesIn(folder.path()), before) << c.message;
    }
}

// A ball cloned on the points of a grid, in `folder`; the ball's file is `ballFile`, and its
// clips name `clips`.
std::filesystem::path ballsOnGrid(const ScratchFolder& folder, const std::string& ballFile,
                                  const std::vector<std::string>& clips = {}) {
    ObjectMesh ball = unitCube(0.2);
    for (const std::string& clip : clips)
        ball.clips.push_back({static_cast<std::uint32_t>(ball.clips.size() + 1), clip, {}});
    InstancerSettings settings;
    settings.entries.emplace_back().object = 0x10000000;
    return writeInstancerScene(folder, {{ballFile, ball}, {"grid.lwo", gridMesh(2, 2, 1.0)}}, "",
                               0x10000001, settings);
}

// Only files the scene's loading really reads are carried: an image the ball names, with no
// wider access than its source; a file it names as a clip that is no image stays behind.
TEST(Bake, CarriesOnlyRealImagesAndNoWiderThanTheirSource) {
    namespace fs = std::filesystem;
    ScratchFolder source, target;
    const auto scene = ballsOnGrid(source, "ball.lwo", {"images/tex.png", "images/notes.txt"});
    fs::create_directories(source / "images");
    static const char kPng[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00"
        "\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78"
        "\x9c\x63\xf8\xdf\xc0\x00\x00\x04\x01\x01\x80\xc5\x2a\x18\x5d\x00\x00\x00\x00\x49\x45"
        "\x4e\x44\xae\x42\x60\x82";
    writeFile(source / "images" / "tex.png", std::string(kPng, sizeof kPng - 1));
    writeFile(source / "images" / "notes.txt", "not for everyone");
    fs::permissions(source / "images" / "tex.png", fs::perms::owner_read | fs::perms::owner_write);
    const ToolRun run = runTool({"bake", scene.string(), "-o", (target / "out.lws").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(target / "images" / "tex.png"));
    EXPECT_EQ(fs::status(target / "images" / "tex.png").permissions() &
                  (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_FALSE(fs::exists(target / "images" / "notes.txt"));
}

// The baked object never replaces a file already at its name (a stray file, or the scene's
// own representative); the same bake again over its own output is fine.
TEST(Bake, NeverReplacesAFileAtTheBakedObjectsName) {
    struct Case {
        const char* what;
        std::string ballFile;
        bool strayFile;
    };
    const Case cases[] = {{"a stray file", "ball.lwo", true},
                          {"the scene's representative", "out_grid.lwo", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const auto scene = ballsOnGrid(folder, c.ballFile);
        if (c.strayFile) writeFile(folder / "out_grid.lwo", "precious");
        const std::string before = readFile(folder / "out_grid.lwo");
        const ToolRun run = runTool({"bake", scene.string(), "-o", (folder / "out.lws").string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr((folder / "out_grid.lwo").string() +
                                       ": the baked object of \"grid\" would replace this "
                                       "different file"));
        EXPECT_EQ(readFile(folder / "out_grid.lwo"), before);
        EXPECT_FALSE(std::filesystem::exists(folder / "out.lws"));
    }
    ScratchFolder folder;
    const auto scene = ballsOnGrid(folder, "ball.lwo");
    for (int run = 0; run < 2; ++run) {
        const ToolRun bake = runTool({"bake", scene.string(), "-o", (folder / "out.lws").string()});
        EXPECT_EQ(bake.exitCode, 0) << bake.err;
    }
}

TEST(Bake, AnItemWithADisabledVarnixEntryBakesNothingAndKeepsTheDisabledEntry) {
    // varnix_settings.lws: the null "Spawner" carries an enabled instancer and a disabled one;
    // the renderer shows no instance of an item with a disabled Varnix entry.
    ScratchFolder folder;
    const ToolRun run = runTool({"bake", (kTestData / "scenes" / "varnix_settings.lws").string(),
                                 "-o", (folder / "out.lws").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Scene baked = loadLws(folder / "out.lws");
    const Item* spawner = baked.findByName("Spawner");
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->plugins.size(), 1u);
    EXPECT_FALSE(spawner->plugins[0].enabled);
    EXPECT_EQ(baked.findByName("out_Spawner"), nullptr);
}

} // namespace
} // namespace refhost::e2e
