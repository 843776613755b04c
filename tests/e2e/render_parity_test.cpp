// Instances look like the same geometry placed by hand: every example is rendered as it is (the
// module's volumetric handler answering the camera's rays, its pixel filter switched off) and as
// `varnix bake` writes it (the instances turned into host geometry that the host shades itself),
// and the two pictures agree pixel for pixel within a small tolerance, silhouettes included;
// rendered with the scene's antialiasing passes and the pixel filter on, they agree within two
// levels of an 8-bit picture on all but a few pixels. Three scenes differ inside surfaces, and
// there each case names the share it is allowed and why.
// Both renders keep the surface shaders: the bake keeps each instance's tint as a vertex colour
// map on its polygons in place of the tint shader (which picks one colour per item for host
// objects), so tinted instances match their bake. Both leave texture layers and clip maps out
// (see Textures below).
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
// Antialiased renders: the share of the picture allowed to differ by more than two 8-bit levels.
constexpr double kAntialiasedShare = 0.0005;

struct ParityCase {
    const char* scene;
    // The share of the picture allowed to differ, in one pass and antialiased: 0 but where the
    // scene shows a known difference of its own (the reason beside it).
    double knownShare = 0.0;
};

// What does not survive a bake: the baked scene holds all instances as one new object, whose
// object coordinates are the world's (an instance's textures are laid out in its own object's
// coordinates, and scale and turn with it) and which carries no clip map.
enum class Textures { Kept, LeftOut };

// How a scene is rendered for a comparison.
struct RenderOptions {
    bool instancers = true;   // false: every instancer switched off
    bool pixelFilter = false; // the module's pixel filter (if the scene has one) on
    bool shaders = false;     // surface shaders (the tint among them) kept
    Textures textures = Textures::Kept;
    int passes = 1; // antialiasing passes (0: the camera's)
};

// The scene's first frame of interest rendered at kWidth x kHeight as `options` say.
render::FrameImage renderScene(const std::filesystem::path& file,
                               const RenderOptions& options = {}) {
    Scene scene = loadLws(file);
    for (const auto& item : scene.items(ItemType::Object)) {
        if (options.textures == Textures::LeftOut) item->object.clipMap.reset();
        if (item->object.mesh)
            for (Surface& surface : item->object.mesh->surfaces)
                std::erase_if(surface.blocks, [&](const TextureBlock& block) {
                    return block.blockType == fourCC("SHDR")
                               ? !options.shaders
                               : options.textures == Textures::LeftOut;
                });
    }
    for (PluginEntry& entry : scene.plugins)
        if (entry.className == LWPIXELFILTER_HCLASS) entry.enabled = options.pixelFilter;
    if (!options.instancers)
        for (const auto& item : scene.items(ItemType::Object))
            for (PluginEntry& entry : item->plugins)
                if (entry.className == LWCUSTOMOBJ_HCLASS) entry.enabled = false;
    HostSession session(std::move(scene), file.string(), moduleOptions());
    session.attachInstances();
    render::FrameRenderer renderer(session, {kWidth, kHeight, options.passes, 2});
    return renderer.render(session.host().frame());
}

// Pixels whose 8-bit colour or alpha, as a PNG holds it, differ by more than `levels`.
int differingPixels8Bit(const render::FrameImage& a, const render::FrameImage& b, int levels) {
    const auto to8 = [](float v) {
        return v >= 1.0f ? 255L : v > 0.0f ? std::lround(v * 255.0f) : 0L;
    };
    int differing = 0;
    for (std::size_t p = 0; p < a.rgba.size() / 4; ++p) {
        bool differs = false;
        for (std::size_t c = 0; c < 4; ++c)
            differs =
                differs || std::labs(to8(a.rgba[4 * p + c]) - to8(b.rgba[4 * p + c])) > levels;
        differing += differs;
    }
    return differing;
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

class RenderParity : public ::testing::TestWithParam<ParityCase> {};

TEST_P(RenderParity, InstancesRenderAsTheirBakedGeometry) {
    const std::filesystem::path scene = kExamples / GetParam().scene;
    ScratchFolder folder;
    const std::filesystem::path baked = folder / "baked.lws";
    const ToolRun bake = runTool({"bake", scene.string(), "-o", baked.string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;

    const RenderOptions asBaked{.shaders = true, .textures = Textures::LeftOut};
    const render::FrameImage instanced = renderScene(scene, asBaked);
    const render::FrameImage geometry = renderScene(baked, asBaked);
    const render::FrameImage empty =
        renderScene(scene, {.instancers = false, .shaders = true, .textures = Textures::LeftOut});
    ASSERT_EQ(instanced.rgba.size(), geometry.rgba.size());

    const double pixels = kWidth * kHeight;
    EXPECT_GT(differingPixels(instanced, empty) / pixels, 0.01) << "the instances are seen";
    EXPECT_LE(differingPixels(instanced, geometry) / pixels, GetParam().knownShare);
}

// With the scene's antialiasing passes and the module's pixel filter on, the instances'
// camera rays go through the same sub-pixel point in every pass as the host's rays, so their edges
// are antialiased exactly as the baked geometry's: silhouettes included, hardly a pixel differs
// visibly.
TEST_P(RenderParity, InstancesAntialiasAsTheirBakedGeometry) {
    const std::filesystem::path scene = kExamples / GetParam().scene;
    ScratchFolder folder;
    const std::filesystem::path baked = folder / "baked.lws";
    const ToolRun bake = runTool({"bake", scene.string(), "-o", baked.string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;

    const RenderOptions antialiased{
        .pixelFilter = true, .shaders = true, .textures = Textures::LeftOut, .passes = 0};
    const render::FrameImage instanced = renderScene(scene, antialiased);
    const render::FrameImage geometry = renderScene(baked, antialiased);
    ASSERT_EQ(instanced.rgba.size(), geometry.rgba.size());
    const double pixels = kWidth * kHeight;
    EXPECT_LE(differingPixels8Bit(instanced, geometry, 2) / pixels,
              std::max(kAntialiasedShare, GetParam().knownShare));
}

// The table above compares the demo tinted; here, that the tint shows at all.
TEST(TintParity, TheDemosTintChangesThePicture) {
    const std::filesystem::path scene = kExamples / "demo.lws";
    const render::FrameImage tinted = renderScene(scene, {.shaders = true});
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
        const render::FrameImage filtered = renderScene(file, {.pixelFilter = true});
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

INSTANTIATE_TEST_SUITE_P(
    Examples, RenderParity,
    ::testing::Values(ParityCase{"instancer_on_null.lws"}, ParityCase{"instancer_on_points.lws"},
                      ParityCase{"instancer_on_polygons.lws"}, ParityCase{"aiming.lws"},
                      ParityCase{"weight_maps.lws"}, ParityCase{"particles.lws"},
                      ParityCase{"textured.lws"},
                      // A few pixels inside the dense field take one pass's light differently
                      // (seen in one pass too, not on silhouettes).
                      ParityCase{"surface.lws", 0.0015}, ParityCase{"demo.lws"},
                      // The glass is shaded differently inside its surface by the module and by
                      // the host (seen in one pass too, not on its silhouette).
                      ParityCase{"glass_and_mirror.lws", 0.03}, ParityCase{"depth_of_field.lws"},
                      ParityCase{"fog.lws"}),
    [](const auto& test) { return std::filesystem::path(test.param.scene).stem().string(); });

} // namespace
} // namespace refhost::e2e
