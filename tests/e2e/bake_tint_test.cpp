// `varnix bake` keeps the tint: in the baked demo the painted surface colours from the vertex
// colour map "Varnix Tint" at full strength instead of carrying the tint shader, and the map gives
// every corner of a painted polygon its instance's gradient colour. (The render parity table
// compares the pictures.)
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "refhost/formats/lwo2_surface.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/scene/four_cc.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

TEST(BakeTint, ThePaintedSurfaceColoursFromTheTintMapInsteadOfTheShader) {
    ScratchFolder folder;
    const ToolRun bake =
        runTool({"bake", (kExamples / "demo.lws").string(), "-o", (folder / "baked.lws").string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;
    const Scene baked = loadLws(folder / "baked.lws");
    const Item* object = baked.findByName("baked_scatter");
    ASSERT_NE(object, nullptr);
    const ObjectMesh& mesh = *object->object.mesh;

    const Surface* painted = mesh.surface("Painted");
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->vertexColorMap, "Varnix Tint");
    EXPECT_EQ(painted->scalar(surface_channel::kVertexColoring, 0.0), 1.0);
    for (const TextureBlock& block : painted->blocks) {
        std::string server;
        std::vector<std::uint8_t> data;
        if (block.blockType == fourCC("SHDR") && lwo2::shaderFunction(block, server, data)) {
            EXPECT_NE(server, "Varnix") << "the tint shader stays behind";
        }
    }
    const Surface* chrome = mesh.surface("Chrome");
    ASSERT_NE(chrome, nullptr);
    EXPECT_TRUE(chrome->vertexColorMap.empty()) << "untinted surfaces are copied as they are";

    const MeshLayer& layer = *mesh.layer(1);
    const VertexMap* tint = layer.findVertexMap(vmap_type::kRgb, "Varnix Tint");
    ASSERT_NE(tint, nullptr);
    std::set<std::vector<float>> colours;
    std::size_t paintedPolygons = 0;
    for (std::uint32_t p = 0; p < layer.polygons.size(); ++p) {
        const MeshPolygon& polygon = layer.polygons[p];
        if (polygon.surface != "Painted") continue;
        ++paintedPolygons;
        const std::vector<float>* first = tint->value(polygon.vertices.front(), p);
        ASSERT_NE(first, nullptr) << "polygon " << p;
        for (std::uint32_t v : polygon.vertices)
            EXPECT_EQ(*tint->value(v, p), *first) << "one colour per instance";
        colours.insert(*first);
    }
    EXPECT_GT(paintedPolygons, 0u);
    EXPECT_GT(colours.size(), 100u) << "every painted instance its own colour";
}

} // namespace
} // namespace refhost::e2e
