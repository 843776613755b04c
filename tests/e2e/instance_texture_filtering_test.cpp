// Instances reach the host's image lookups through its texture services with their own spot
// sizes, so an instanced far floor with texture antialiasing is filtered as the host's own
// floor is: in one pass it comes near a many-pass render of point lookups, where point lookups
// alias.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "refhost/formats/lws_reader.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/scene/mesh_factory.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/far_floor_error.h"
#include "tests/support/texture_blocks.h"

namespace refhost::e2e {
namespace {

constexpr int kWidth = 96, kHeight = 48;

// A 400 m floor with a fine checker (one-pixel cells, eight to the metre) projected down the Y
// axis, cloned once by an instancer on a null at the origin; the floor object itself is hidden
// from the camera and from rays. Lit from straight above, seen from 1.5 m up along the floor.
std::filesystem::path floorScene(const ScratchFolder& folder, bool antialias) {
    std::vector<std::uint8_t> checker(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[static_cast<std::size_t>(y * 8 + x)] = (x + y) % 2 ? 255 : 0;
    EXPECT_TRUE(stbi_write_png((folder / "checker.png").c_str(), 8, 8, 1, checker.data(), 8));
    ObjectMesh floor = gridMesh(2, 2, 400.0, "Floor");
    test::BlockFields image;
    image.axis = 1;
    image.antialias = antialias;
    floor.surface("Floor")->blocks.push_back(test::makeBlock(image));
    floor.clips.push_back(ImageClip{1, "checker.png", {}});
    InstancerSettings settings;
    settings.seed = 1;
    settings.entries.emplace_back().object = 0x10000000;
    return writeInstancerScene(folder, {{"floor.lwo", std::move(floor)}},
                               "AddNullObject 10000001 Spawner\nAddLight 20000000\nLightName Sun\n"
                               "AddCamera 30000000\nCameraName Camera\n"
                               "Plugin VolumetricHandler 1 Varnix\n{ PLUG\n}\nEndPlugin\n",
                               0x10000001, settings);
}

render::FrameImage renderFloor(bool antialias, int passes) {
    ScratchFolder folder;
    const std::filesystem::path file = floorScene(folder, antialias);
    Scene scene = loadLws(file);
    Item& source = *scene.item(0x10000000);
    source.object.unseenByCamera = source.object.unseenByRays = true;
    scene.item(0x20000000)->motion.setConstant(Channel::Pitch, std::numbers::pi / 2.0);
    Item& camera = *scene.item(0x30000000);
    camera.motion.setConstant(Channel::PositionY, 1.5);
    camera.motion.setConstant(Channel::Pitch, 0.12);
    camera.camera.zoomFactor = 1.5;
    scene.ambient.intensity = 0.0;
    HostSession session(std::move(scene), file.string(), moduleOptions());
    session.attachInstances();
    render::FrameRenderer renderer(session, {kWidth, kHeight, passes, 2});
    return renderer.render(session.host().frame());
}

TEST(InstanceTextures, AnInstancedFarFloorIsPrefilteredLikeHostGeometry) {
    const render::FrameImage reference = renderFloor(false, 65);
    const double pointError = test::farFloorError(renderFloor(false, 1), reference, kWidth * 4);
    const double filteredError = test::farFloorError(renderFloor(true, 1), reference, kWidth * 4);
    EXPECT_GT(pointError, 0.1) << "the far floor aliases without filtering";
    EXPECT_LT(filteredError, 0.5 * pointError);
}

} // namespace
} // namespace refhost::e2e
