// Image maps seen far away: a lookup prefiltered over the spot (texture antialiasing, MIP
// levels) renders in one pass what many passes of point lookups average to, where point lookups
// alias. The floor is a fine checker (one-pixel cells, eight to the metre) seen at a grazing
// angle, projected and through a UV map.
#include "refhost/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/host/lwmodule.h"
#include "refhost/scene/four_cc.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "tests/support/far_floor_error.h"
#include "tests/support/texture_blocks.h"

namespace refhost::render {
namespace {

using test::BlockFields;
using test::makeBlock;
using test::TempFolder;

constexpr int kWidth = 96, kHeight = 48;

// The host renders its own floor: a module with no servers is all the session needs.
void* startup() {
    return reinterpret_cast<void*>(1);
}
void shutdown(void*) {}
ServerRecord noServers[] = {{nullptr, nullptr, nullptr, nullptr}};
const ModuleDescriptor kNoServers = {MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE,
                                     startup,     shutdown,   noServers};

enum class Mapping { Planar, Uv };

// The floor lit from straight above, seen from 1.5 m up looking along it, the image tiled every
// metre: projected down the Y axis, or through a UV map whose coordinates are the floor's x and
// z in metres.
FrameImage renderFloor(const TempFolder& dir, Mapping mapping, bool antialias, int passes) {
    SceneBuilder b;
    ObjectMesh floor = gridMesh(2, 2, 400.0, "Floor");
    BlockFields image;
    image.axis = 1;
    image.antialias = antialias;
    if (mapping == Mapping::Uv) {
        image.projection = 5;
        image.uvMap = "uv";
        MeshLayer& layer = floor.layers[0];
        VertexMap& uv = layer.vertexMap(vmap_type::kUv, "uv", 2);
        for (std::size_t i = 0; i < layer.points.size(); ++i)
            uv.pointValues[static_cast<std::uint32_t>(i)] = {layer.points[i].x, layer.points[i].z};
    }
    floor.surface("Floor")->blocks.push_back(makeBlock(image));
    floor.clips.push_back(ImageClip{1, "checker.png", {}});
    b.object("Floor", std::move(floor));
    b.light("Sun").rotation({0, std::numbers::pi / 2.0, 0});
    auto cam = b.camera("Camera").position({0, 1.5, 0}).rotation({0, 0.12, 0});
    cam.item().camera.frameWidth = kWidth;
    cam.item().camera.frameHeight = kHeight;
    cam.item().camera.zoomFactor = 1.5;
    b.scene().ambient.intensity = 0.0;
    SessionOptions options;
    options.inProcessModule = &kNoServers;
    options.modulePath = "(no servers)";
    HostSession session(b.build(), (dir.path() / "floor.lws").string(), options);
    FrameRenderer renderer(session, {kWidth, kHeight, passes, 2});
    return renderer.render(0);
}

TEST(FarImageMaps, PrefilteredLookupsComeNearAManyPassReference) {
    TempFolder dir;
    std::vector<std::uint8_t> checker(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[static_cast<std::size_t>(y * 8 + x)] = (x + y) % 2 ? 255 : 0;
    dir.png("checker.png", 8, 8, 1, checker);

    for (Mapping mapping : {Mapping::Planar, Mapping::Uv}) {
        SCOPED_TRACE(mapping == Mapping::Planar ? "planar" : "UV");
        const FrameImage reference = renderFloor(dir, mapping, false, 65);
        const double pointError =
            test::farFloorError(renderFloor(dir, mapping, false, 1), reference, kWidth * 4);
        const double filteredError =
            test::farFloorError(renderFloor(dir, mapping, true, 1), reference, kWidth * 4);
        EXPECT_GT(pointError, 0.1) << "the far floor aliases without filtering";
        EXPECT_LT(filteredError, 0.5 * pointError);
    }
}

} // namespace
} // namespace refhost::render
