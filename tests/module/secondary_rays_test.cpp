// Reflection, refraction, spherical reflection images and the depth order of host surfaces and instances in rendered pictures:
// a mirror instance that shows host geometry behind the camera, the scene's recursion limit and
// the surface's reflection options deciding between a traced ray and the backdrop, glass that
// bends the ray away from what lies straight behind it, host surfaces and instances hiding each
// other by distance, and the number of rays a blurred reflection draws.
#include "framework/host/lwrender.h"
#include "refhost/render/frame_image.h"
#include "refhost/render/image_output.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/textures/texture_image.h"
#include "render/module_tracer.h"
#include "render/secondary_rays.h"
#include "render/shade_hit.h"
#include "tests/module/render_scene.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <numbers>
#include <string>

namespace varnix {
namespace {

namespace sc = refhost::surface_channel;
using test::facingQuad;
using test::Pixel;
using test::RenderScene;

constexpr float kExact = 1e-5f;

void expectColour(const Pixel& p, double r, double g, double b, const std::string& what) {
    EXPECT_NEAR(p.r, r, kExact) << what;
    EXPECT_NEAR(p.g, g, kExact) << what;
    EXPECT_NEAR(p.b, b, kExact) << what;
}

// Makes `surface` show only its own colour, at full strength, lit by nothing.
void glowing(refhost::Surface& surface, double r, double g, double b) {
    surface.setColor(sc::kBaseColor, r, g, b);
    surface.setScalar(sc::kDiffuse, 0.0);
    surface.setScalar(sc::kLuminosity, 1.0);
    surface.options[sc::kSidedness] = 3;
}

// A host quad like the representative's, moved to depth `z` (its face at z - 0.5), glowing.
refhost::ItemId hostQuad(RenderScene& s, const std::string& name, double z, refhost::Vec3 colour,
                         double halfSize = 0.5) {
    refhost::ObjectMesh mesh = test::polygonMesh({}, {});
    mesh.layers.front().polygons.clear();
    test::addFacingQuad(mesh, halfSize, -0.5, name);
    const refhost::ItemId id = s.builder.object(name, std::move(mesh)).position({0, 0, z});
    glowing(s.builder.scene().item(id)->object.mesh->ensureSurface(name), colour.x, colour.y,
            colour.z);
    return id;
}

// The instance is a mirror facing the camera; a glowing host wall behind the camera (unseen by
// it) is what the mirror shows; the backdrop is a dim grey.
TEST(SecondaryRays, AMirrorShowsTheHostWallOrTheBackdropAsItsOptionsAndTheRecursionLimitSay) {
    struct Case {
        const char* name;
        double reflectivity;
        int reflectionOptions, recursionLimit;
        double expected[3];
    };
    const Case cases[] = {
        {"traced", 1.0, 1, 16, {0.2, 0.4, 0.6}},
        {"half a mirror", 0.5, 1, 16, {0.1, 0.2, 0.3}},
        {"backdrop only", 1.0, 0, 16, {0.1, 0.1, 0.1}},
        {"recursion limit 1: no secondary rays", 1.0, 1, 1, {0.1, 0.1, 0.1}},
        {"recursion limit 2: one bounce", 1.0, 1, 2, {0.2, 0.4, 0.6}},
        {"no reflectivity adds nothing", 0.0, 1, 16, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RenderScene s(facingQuad());
        s.surface().setScalar(sc::kDiffuse, 0.0);
        s.surface().setScalar(sc::kReflectivity, c.reflectivity);
        s.surface().options[sc::kReflectionOptions] = c.reflectionOptions;
        hostQuad(s, "Wall", -8.0, {0.2, 0.4, 0.6});
        s.builder.scene().backdrop.color = {0.1, 0.1, 0.1};
        s.builder.scene().render.recursionLimit = c.recursionLimit;
        s.start();
        const test::RenderedImage image = s.render();
        expectColour(image.centre(), c.expected[0], c.expected[1], c.expected[2], c.name);
        EXPECT_FLOAT_EQ(image.centre().alpha, 1.0f) << c.name;
        expectColour(image.at(0, 0), 0.1, 0.1, 0.1, std::string(c.name) + ": untouched pixel");
    }
}

// A mirror that reflects a spherical image instead of tracing: facing the camera it looks back
// along -Z, the image's middle column, half-way down. An image that cannot be found shows black.
TEST(SecondaryRays, AMirrorWithASphericalImageShowsTheImage) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("varnix_sky_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    refhost::render::FrameImage sky(4, 2);
    for (std::size_t p = 0; p < 8; ++p) {
        sky.rgba[4 * p] = 0.2f;
        sky.rgba[4 * p + 1] = 0.4f;
        sky.rgba[4 * p + 2] = 0.6f;
    }
    const std::filesystem::path image = folder / "sky.png";
    refhost::render::writeImage(image, sky);
    std::string error;
    const auto loaded = refhost::TextureImage::load(image.string(), error);
    ASSERT_TRUE(loaded) << error;
    const auto pixel = loaded->pixel(2, 1); // 8 bits: 51, 102, 153

    for (bool found : {true, false}) {
        RenderScene s(facingQuad());
        s.contentDirectory = folder; // images are found only inside the content directory
        s.surface().setScalar(sc::kDiffuse, 0.0);
        s.surface().setScalar(sc::kReflectivity, 1.0);
        s.surface().options[sc::kReflectionOptions] = 2; // the image, not traced
        s.surface().reflectionClip = 1;
        refhost::ImageClip clip;
        clip.index = 1;
        clip.stillImage = found ? image.string() : (folder / "missing.png").string();
        s.builder.scene().item(s.representative)->object.mesh->clips.push_back(clip);
        s.start();
        const Pixel p = s.render().centre();
        if (found)
            expectColour(p, pixel[0], pixel[1], pixel[2], "the image");
        else
            expectColour(p, 0, 0, 0, "a missing image shows black");
    }
    std::filesystem::remove_all(folder);
}

// A pane of glass through the origin, turned 45 degrees about the vertical axis, in front of a host wall: a red strip
// straight behind the pane's middle, green on either side. Without bending the middle ray goes
// straight on to the red strip; with an index of 1.5 it leaves the pane 16.9 degrees off its
// course and, 3.5 units on, meets the wall about 1 unit aside, on the green.
TEST(SecondaryRays, GlassBendsTheRayAwayFromWhatLiesStraightBehindIt) {
    struct Case {
        const char* name;
        double ior;
        double expected[3];
    };
    const Case cases[] = {
        {"index 1: straight through", 1.0, {1, 0, 0}},
        {"index 1.5: bent onto the green", 1.5, {0, 1, 0}},
        {"index NaN bends nothing", std::numeric_limits<double>::quiet_NaN(), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        refhost::ObjectMesh pane = test::polygonMesh({}, {});
        pane.layers.front().polygons.clear();
        test::addFacingQuad(pane, 1.0, 0.0, "Default");
        RenderScene s(std::move(pane));
        refhost::ItemBuilder(s.builder, s.instancer).rotation({std::numbers::pi / 4, 0, 0});
        refhost::Surface& glass = s.surface();
        glass.setScalar(sc::kDiffuse, 0.0);
        glass.setScalar(sc::kTransparency, 1.0);
        glass.setScalar(sc::kIor, c.ior);
        glass.options[sc::kRefractionOptions] = 1;
        glass.options[sc::kSidedness] = 3;
        hostQuad(s, "Strip", 4.0, {1, 0, 0}, 0.3);
        hostQuad(s, "Wall", 4.1, {0, 1, 0}, 4.0);
        s.start();
        expectColour(s.render().centre(), c.expected[0], c.expected[1], c.expected[2], c.name);
    }
}

// A glowing host quad and a glowing instance on the middle ray, in either order: the nearer one
// is seen, with its own depth, whichever of the two draws it.
TEST(SecondaryRays, HostSurfacesAndInstancesHideEachOtherByDistance) {
    for (double hostZ : {-2.0, 2.0}) {
        for (bool pixelFilter : {false, true}) {
            RenderScene t(facingQuad());
            glowing(t.surface(), 1, 0, 0);
            hostQuad(t, "Host", hostZ, {0, 0, 1});
            if (pixelFilter) t.withPixelFilter();
            t.start();
            const Pixel p = t.render().centre();
            const bool hostNearer = hostZ < 0.0;
            const std::string what = std::string(hostNearer ? "host nearer" : "instance nearer") +
                                     (pixelFilter ? ", pixel filter" : ", volumetric");
            expectColour(p, hostNearer ? 0 : 1, 0, hostNearer ? 1 : 0, what);
            EXPECT_NEAR(p.depth, hostNearer ? 5.0 + hostZ - 0.5 : 4.5, 1e-4) << what;
            EXPECT_FLOAT_EQ(p.alpha, 1.0f) << what;
        }
    }
}

// Rays a blurred reflection sends: one plus 15 times the square root of the blurring, within the
// budget; each costs one host rayShade.
int shadeCalls = 0;
double countingRayShade(const LWDVector, const LWDVector, struct st_LWShaderAccess*) {
    ++shadeCalls;
    return -1.0;
}

TEST(SecondaryRays, ABlurredReflectionSendsRaysByItsBlurringWithinTheBudget) {
    RenderScene s(facingQuad());
    s.start();
    const ShadingScene scene = ShadingScene::fromHost();
    ShadingHostFunctions host;
    host.rayShade = countingRayShade;
    const InstancePath path{};
    const ModuleTracer context({}, path, host, 0, scene);
    struct Case {
        double blurring;
        int budget, expectedRays;
    };
    for (const Case& c : {Case{0.0, 64, 1}, Case{0.04, 64, 4}, Case{1.0, 64, 16},
                          Case{1.0, 10, 10}, Case{100.0, 64, 64}}) {
        SurfaceSample sample;
        sample.position = {0, 0, -0.5};
        sample.normal = {0, 0, -1};
        sample.reflectivity = 1.0;
        sample.reflectionTraced = 1;
        sample.reflectionBlurring = c.blurring;
        Compositing compositing;
        shadeCalls = 0;
        secondaryContribution(sample, {0, 0, -1}, 1.0, c.budget, context, compositing);
        EXPECT_EQ(shadeCalls, c.expectedRays) << "blurring " << c.blurring << ", budget " << c.budget;
    }
}

// A ray leaving glass (index 1.5) for air 60 degrees off the normal cannot get out: it mirrors
// back inside. What the mirrored ray brings (here the backdrop, nothing being hit) is filtered by
// the surface's colour and weighted like any transmitted light, so glass at a grazing angle is
// never brighter than the light it passes on.
TEST(SecondaryRays, TotalInternalReflectionMirrorsTheRayAndFiltersWhatItBrings) {
    RenderScene s(facingQuad());
    s.builder.scene().backdrop.color = {0.2, 0.4, 0.6};
    s.start();
    const ShadingScene scene = ShadingScene::fromHost();
    ShadingHostFunctions host;
    host.rayShade = countingRayShade;
    const InstancePath path{};
    const ModuleTracer context({}, path, host, 0, scene);
    SurfaceSample sample;
    sample.position = {0, 0, 0};
    sample.normal = {0, 0, -1};
    sample.colour = {0.5, 0.5, 0.5};
    sample.colorFilter = 1.0;
    sample.transparency = 1.0;
    sample.ior = 1.0; // air outside
    sample.refractionTraced = 1;
    const double angle = std::numbers::pi / 3;
    Compositing compositing;
    shadeCalls = 0;
    const Colour c = secondaryContribution(sample, {std::sin(angle), 0, -std::cos(angle)}, 1.5, 8,
                                           context, compositing);
    EXPECT_EQ(shadeCalls, 1) << "the mirrored ray is traced";
    EXPECT_NEAR(c.r, 0.1, 1e-12);
    EXPECT_NEAR(c.g, 0.2, 1e-12);
    EXPECT_NEAR(c.b, 0.3, 1e-12);
}

} // namespace
} // namespace varnix
