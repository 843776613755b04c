// Instances look like the same geometry placed by hand: every example is rendered as it is (the
// module's volumetric handler answering the camera's rays, its pixel filter switched off) and as
// `varnix bake` writes it (the instances turned into host geometry that the host shades itself),
// and the two pictures agree pixel for pixel within a small tolerance, but for pixels along
// silhouettes, where the two tracers may round an edge to either side. (In textured.lws the cube
// item's clip map also cuts cells out of the instances but not out of the baked object: a clip map
// belongs to the item, which the baked scene does not clone. Those cells stay within the share.)
// Both renders keep the surface shaders: the bake keeps each instance's tint as a vertex colour
// map on its polygons in place of the tint shader (which picks one colour per item for host
// objects), so tinted instances match their bake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "framework/host/lwhandler.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/scene/four_cc.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

constexpr int kWidth = 96, kHeight = 72;
// Per channel, on linear colour: well below one step of an 8-bit picture.
constexpr float kTolerance = 2e-3f;
// Silhouette pixels: the share of the picture allowed to differ by more than the tolerance.
constexpr double kSilhouetteShare = 0.03;

// What does not survive a bake: the baked scene holds all instances as one new object, whose
// object coordinates are the world's (an instance's textures are laid out in its own object's
// coordinates, and scale and turn with it) and which carries no clip map.
enum class Textures { Kept, LeftOut };

// The scene's first frame of interest rendered at kWidth x kHeight with one pass, without
// surface shaders (unless `shaders`; texture layers and clip maps too when they are left out),
// with the module's pixel filter (if the scene has one) on only when `pixelFilter`, and, unless
// `instancers`, every instancer switched off.
render::FrameImage renderScene(const std::filesystem::path& file, bool instancers = true,
                               bool pixelFilter = false, bool shaders = false,
                               Textures textures = Textures::Kept) {
    Scene scene = loadLws(file);
    for (const auto& item : scene.items(ItemType::Object)) {
        if (textures == Textures::LeftOut) item->object.clipMap.reset();
        if (item->object.mesh)
            for (Surface& surface : item->object.mesh->surfaces)
                std::erase_if(surface.blocks, [&](const TextureBlock& block) {
                    return block.blockType == fourCC("SHDR") ? !shaders
                                                             : textures == Textures::LeftOut;
                });
    }
    for (PluginEntry& entry : scene.plugins)
        if (entry.className == LWPIXELFILTER_HCLASS) entry.enabled = pixelFilter;
    if (!instancers)
        for (const auto& item : scene.items(ItemType::Object))
            for (PluginEntry& entry : item->plugins)
                if (entry.className == LWCUSTOMOBJ_HCLASS) entry.enabled = false;
    HostSession session(std::move(scene), file.string(), moduleOptions());
    session.attachInstances();
    render::FrameRenderer renderer(session, {kWidth, kHeight, 1, 2});
    return renderer.render(session.host().frame());
}

// Pixels whose colour or alpha differ by more than the tolerance.
int differingPixels(const render::FrameImage& a, const render::FrameImage& b) {
    int differing = 0;
    for (std::size_t p = 0; p < a.rgba.size() / 4; ++p) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c)
            differs = differs || !(std::fabs(a.rgba[4 * p + c] - b.rgba[4 * p + c]) <= kTolerance);
        differing += differs;
    }
    return differing;
}

class RenderParity : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderParity, InstancesRenderAsTheirBakedGeometry) {
    const std::filesystem::path scene = kExamples / GetParam();
    ScratchFolder folder;
    const std::filesystem::path baked = folder / "baked.lws";
    const ToolRun bake = runTool({"bake", scene.string(), "-o", baked.string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;

    const render::FrameImage instanced = renderScene(scene, true, false, true, Textures::LeftOut);
    const render::FrameImage geometry = renderScene(baked, true, false, true, Textures::LeftOut);
    const render::FrameImage empty = renderScene(scene, false, false, true, Textures::LeftOut);
    ASSERT_EQ(instanced.rgba.size(), geometry.rgba.size());

    const double pixels = kWidth * kHeight;
    EXPECT_GT(differingPixels(instanced, empty) / pixels, 0.01) << "the instances are seen";
    EXPECT_LE(differingPixels(instanced, geometry) / pixels, kSilhouetteShare);
}

// The table above compares the demo tinted; here, that the tint shows at all.
TEST(TintParity, TheDemosTintChangesThePicture) {
    const std::filesystem::path scene = kExamples / "demo.lws";
    const render::FrameImage tinted = renderScene(scene, true, false, true);
    const render::FrameImage untinted = renderScene(scene);
    const double pixels = kWidth * kHeight;
    EXPECT_GT(differingPixels(tinted, untinted) / pixels, 0.05);
}

// With one pass (no jitter, no lens) the pixel filter casts the very ray the host casts through
// the pixel's centre, so it renders the colours the volumetric path renders. (Not always the
// alpha: where a refracting instance shows nothing behind it, the pixel filter keeps the glass's
// own coverage, 1 - transparency, as the host does for its own glass, while the volumetric path
// must report the refracted colour as opaque to replace what the host saw there.)
TEST(PixelFilterParity, ThePixelFilterRendersTheColoursOfTheVolumetricPath) {
    for (const char* name : {"demo.lws", "glass_and_mirror.lws"}) {
        const std::filesystem::path file = kExamples / name;
        const render::FrameImage volumetric = renderScene(file);
        const render::FrameImage filtered = renderScene(file, true, true);
        for (std::size_t p = 0; p < volumetric.rgba.size() / 4; ++p)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_NEAR(volumetric.rgba[4 * p + c], filtered.rgba[4 * p + c], kTolerance)
                    << name << ", pixel " << p << ", channel " << c;
    }
}

// The scenes as they stand (pixel filter, tint and all) give the same image, bit for bit, on one
// render thread and on three.
TEST(RenderThreadCount, ImagesAreTheSameForAnyThreadCount) {
    for (const char* name : {"demo.lws", "glass_and_mirror.lws", "depth_of_field.lws"}) {
        const std::filesystem::path file = kExamples / name;
        const auto render = [&file](int threads) {
            HostSession session(loadLws(file), file.string(), moduleOptions());
            session.attachInstances();
            render::FrameRenderer renderer(session, {40, 30, 9, threads});
            return renderer.render(session.host().frame());
        };
        const render::FrameImage one = render(1), three = render(3);
        EXPECT_EQ(one.rgba, three.rgba) << name;
        EXPECT_EQ(one.depth, three.depth) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, RenderParity,
                         ::testing::Values("instancer_on_null.lws", "instancer_on_points.lws",
                                           "instancer_on_polygons.lws", "aiming.lws",
                                           "weight_maps.lws", "particles.lws", "textured.lws",
                                           "surface.lws", "demo.lws", "glass_and_mirror.lws",
                                           "depth_of_field.lws"),
                         [](const auto& test) {
                             std::string name = std::filesystem::path(test.param).stem().string();
                             return name;
                         });

} // namespace
} // namespace refhost::e2e
