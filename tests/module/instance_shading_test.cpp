// Instances in rendered pictures: the reference host renders small scenes with the module linked
// in, and the pixels that matter are checked against values worked out by hand: a lit face per
// light model, shadows cast by and on instances, see-through layers composited in order, the
// pixel filter taking camera rays over from the volumetric handler, coverage, "Just Cast
// Shadows".
#include "framework/host/lwlight.h"
#include "framework/host/lwrender.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/scene/mesh_factory.h"
#include "render/light_contribution.h"
#include "render/module_tracer.h"
#include "tests/module/render_scene.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include <numbers>
#include <string>

namespace varnix {
namespace {

namespace sc = refhost::surface_channel;
using refhost::LightType;
using test::facingQuad;
using test::Pixel;
using test::RenderScene;

constexpr double kPi = std::numbers::pi;
constexpr float kExact = 1e-5f; // floats of values worked in double

void expectColour(const Pixel& p, double r, double g, double b, const std::string& what) {
    EXPECT_NEAR(p.r, r, kExact) << what;
    EXPECT_NEAR(p.g, g, kExact) << what;
    EXPECT_NEAR(p.b, b, kExact) << what;
}

struct LitFace : RenderScene {
    LitFace() : RenderScene(facingQuad()) { surface().setColor(sc::kBaseColor, 0.8, 0.6, 0.4); }
};

// Shows the representative itself where the instance stood, with no instancer: the host draws
// the same object.
void showTheObjectInstead(RenderScene& s) {
    refhost::ItemBuilder(s.builder, s.representative).position({0, 0, 0});
    refhost::ObjectProperties& o = s.builder.scene().item(s.representative)->object;
    o.unseenByCamera = false;
    o.unseenByRays = false;
    s.builder.scene().item(s.instancer)->plugins.front().enabled = false;
}

TEST(InstanceShading, ADistantLightFromTheCameraLightsTheFaceFully) {
    LitFace s;
    s.light(LightType::Distant); // travels along +Z: straight onto the face
    s.start();
    const Pixel p = s.render().centre();
    expectColour(p, 0.8, 0.6, 0.4, "cos 0 = 1");
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    EXPECT_NEAR(p.depth, 4.5f, kExact); // the instance's own depth, not the segment's start
}

TEST(InstanceShading, EachLightModelByHand) {
    const double spotEdgeX = 2.5 * std::tan(25.0 * kPi / 180.0); // 25 degrees off the spot axis
    struct Case {
        const char* name;
        LightType type;
        refhost::Vec3 position, rotation;
        refhost::LightFalloff falloff;
        double range;
        double factor; // of the surface colour
    };
    const Case cases[] = {
        {"distant at 60 degrees", LightType::Distant, {}, {kPi / 3, 0, 0},
         refhost::LightFalloff::Off, 1.0, 0.5},
        // 2.5 from the hit, inverse distance squared over a range of 5: (5 / 2.5)^2 = 4.
        {"point, inverse distance squared", LightType::Point, {0, 0, -3}, {},
         refhost::LightFalloff::InverseDistanceSquared, 5.0, 4.0},
        {"point, inverse distance", LightType::Point, {0, 0, -3}, {},
         refhost::LightFalloff::InverseDistance, 5.0, 2.0},
        {"point, linear within range", LightType::Point, {0, 0, -3}, {},
         refhost::LightFalloff::Linear, 5.0, 0.5},
        {"point, linear past its range", LightType::Point, {0, 0, -3}, {},
         refhost::LightFalloff::Linear, 2.0, 0.0},
        {"spot on its axis", LightType::Spot, {0, 0, -3}, {}, refhost::LightFalloff::Off, 1.0,
         1.0},
        {"spot facing away", LightType::Spot, {0, 0, -3}, {kPi, 0, 0},
         refhost::LightFalloff::Off, 1.0, 0.0},
        // 25 degrees off the axis of a 30 degree cone with a 10 degree edge: half strength, at an
        // incidence of cos 25 degrees.
        {"spot in its soft edge", LightType::Spot, {spotEdgeX, 0, -3}, {},
         refhost::LightFalloff::Off, 1.0, 0.5 * std::cos(25.0 * kPi / 180.0)},
    };
    for (const Case& c : cases) {
        LitFace s;
        refhost::LightProperties& light =
            s.light(c.type, c.position).rotation(c.rotation).item().light;
        light.falloff = c.falloff;
        light.range = c.range;
        light.coneAngle = 30.0 * kPi / 180.0;
        light.edgeAngle = 10.0 * kPi / 180.0;
        s.start();
        expectColour(s.render().centre(), 0.8 * c.factor, 0.6 * c.factor, 0.4 * c.factor, c.name);
    }
}

// Lights that cannot light anything sensibly: the pixel stays finite and not negative, on the
// instance and on the host's own object alike.
TEST(InstanceShading, BadLightsLeaveThePixelFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        LightType type;
        refhost::Vec3 colour, scale;
        double intensity;
    };
    const Case cases[] = {
        {"NaN colour", LightType::Point, {nan, 1, 1}, {1, 1, 1}, 1.0},
        {"NaN intensity", LightType::Distant, {1, 1, 1}, {1, 1, 1}, nan},
        {"infinite intensity", LightType::Spot, {1, 1, 1}, {1, 1, 1},
         std::numeric_limits<double>::infinity()},
        {"area light of no size", LightType::Area, {1, 1, 1}, {0, 0, 0}, 1.0},
        {"linear light of no length", LightType::Linear, {1, 1, 1}, {0, 0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        for (bool instance : {true, false}) {
            LitFace s;
            s.surface().setScalar(sc::kSpecularity, 0.5);
            s.light(c.type, {0, 0, -3}).color(c.colour).intensity(c.intensity).scale(c.scale);
            if (!instance) showTheObjectInstead(s);
            s.start();
            const Pixel p = s.render().centre();
            for (float v : {p.r, p.g, p.b, p.alpha})
                EXPECT_TRUE(std::isfinite(v) && v >= 0.0f)
                    << c.name << (instance ? ", instance: " : ", host object: ") << v;
        }
    }
}

TEST(InstanceShading, ASurfaceWithoutDiffuseSpecularOrTranslucencyShowsOnlyItsLuminosity) {
    LitFace s;
    s.surface().setScalar(sc::kDiffuse, 0.0);
    s.surface().setScalar(sc::kLuminosity, 0.25);
    s.light(LightType::Point, {0, 0, -3}).item().light.falloff =
        refhost::LightFalloff::InverseDistanceSquared;
    s.start();
    expectColour(s.render().centre(), 0.2, 0.15, 0.1, "luminosity 0.25");
}

// Seen from above: the camera 10 above the origin looks down; the instance is a unit square
// facing up at y = 0, double-sided (rays from below meet its back, and single-sided surfaces are
// passed from behind); the host's ground, 3 below, is a large grey square; the sun travels along
// (1, -1, 0) / sqrt 2, so the square's shadow falls on the ground at x from 2.5 to 3.5 (the
// middle of pixel column 7, x = 2.71, is in it; column 1, x = -2.71, is lit).
struct SunAbove : RenderScene {
    refhost::ItemId ground = 0;

    explicit SunAbove(refhost::ObjectMesh mesh = refhost::gridMesh(2, 2, 1.0))
        : RenderScene(std::move(mesh)) {
        refhost::ItemBuilder(builder, camera).position({0, 10, 0}).rotation({0, kPi / 2, 0});
        ground = builder.object("Ground", refhost::gridMesh(2, 2, 40.0, "Ground"))
                     .position({0, -3, 0});
        builder.scene().item(ground)->object.mesh->ensureSurface("Ground").setColor(
            sc::kBaseColor, 0.5, 0.5, 0.5);
        light(LightType::Distant).rotation({kPi / 2, kPi / 4, 0});
        surface().options[sc::kSidedness] = 3;
    }
};

// The ground lit at 45 degrees: 0.5 * cos 45.
constexpr double kLitGround = 0.5 * 0.70710678118654757;

TEST(InstanceShading, InstancesShadowTheHostsGroundByTheirTransmission) {
    struct Case {
        const char* name;
        double transparency, colourFilter;
        double expected;
    };
    const Case cases[] = {
        {"opaque", 0.0, 0.0, 0.0},
        {"half transparent", 0.5, 0.0, 0.5 * kLitGround},
        // Black glass that filters fully lets nothing through: a shadow as from an opaque one.
        {"zero transmission", 1.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SunAbove s;
        s.surface().setScalar(sc::kTransparency, c.transparency);
        s.surface().setScalar(sc::kColorFilter, c.colourFilter);
        s.surface().setColor(sc::kBaseColor, 0.0, 0.0, 0.0);
        s.start();
        const test::RenderedImage image = s.render();
        expectColour(image.at(7, 4), c.expected, c.expected, c.expected, c.name);
        expectColour(image.at(1, 4), kLitGround, kLitGround, kLitGround, c.name);
    }
}

TEST(InstanceShading, JustCastShadowsHidesTheInstancesButKeepsTheirShadows) {
    SunAbove s;
    s.surface().setColor(sc::kBaseColor, 1.0, 0.0, 0.0);
    s.justCastShadows();
    s.withPixelFilter();
    s.start();
    const test::RenderedImage image = s.render();
    expectColour(image.centre(), kLitGround, kLitGround, kLitGround, "the ground under it");
    expectColour(image.at(7, 4), 0, 0, 0, "its shadow");
}

TEST(InstanceShading, OnlyObjectsThatTakeShadowsAreShadowedByTheHost) {
    for (bool receives : {false, true}) {
        SunAbove s;
        refhost::ObjectProperties& o = s.builder.scene().item(s.representative)->object;
        o.selfShadow = receives;
        o.receiveShadow = receives;
        // A host square between the sun and the instance (x from -4.5 to -0.5 at y = 2, where
        // the sun's ray from the middle of the instance passes at x = -2), unseen by the camera.
        const refhost::ItemId roof =
            s.builder.object("Roof", refhost::gridMesh(2, 2, 4.0, "Roof")).position({-2.5, 2, 0});
        s.builder.scene().item(roof)->object.unseenByCamera = true;
        s.builder.scene().item(roof)->object.mesh->ensureSurface("Roof").options[sc::kSidedness] =
            3;
        s.start();
        // The instance's default grey, 200 / 255, lit at 45 degrees unless the roof shadows it.
        const double expected = receives ? 0.0 : 200.0 / 255.0 * 0.70710678118654757;
        expectColour(s.render().centre(), expected, expected, expected,
                     receives ? "receives shadows" : "neither self-shadows nor receives");
    }
}

// Three layers facing the camera, all lit by their luminosity alone: a near blue and a farther
// green see-through layer (transparency 0.5, traced refraction, no bending) in front of an opaque
// red one. Each layer shows half its own colour and half what is behind it, composited from the
// back: red, then green over it (0.5, 0.5, 0), then blue over that (0.25, 0.25, 0.5).
TEST(InstanceShading, SeeThroughLayersAreCompositedFromTheBack) {
    refhost::ObjectMesh mesh = test::polygonMesh({}, {});
    mesh.layers.front().polygons.clear();
    test::addFacingQuad(mesh, 0.5, -1.0, "Blue");
    test::addFacingQuad(mesh, 0.5, 0.0, "Green");
    test::addFacingQuad(mesh, 0.5, 1.0, "Red");
    RenderScene s(std::move(mesh));
    refhost::ObjectMesh& m = *s.builder.scene().item(s.representative)->object.mesh;
    const std::pair<const char*, refhost::Vec3> layers[] = {
        {"Blue", {0, 0, 1}}, {"Green", {0, 1, 0}}, {"Red", {1, 0, 0}}};
    for (const auto& [name, colour] : layers) {
        refhost::Surface& surface = m.ensureSurface(name);
        surface.setColor(sc::kBaseColor, colour.x, colour.y, colour.z);
        surface.setScalar(sc::kDiffuse, 0.0);
        surface.setScalar(sc::kLuminosity, 1.0);
        if (std::string(name) != "Red") {
            surface.setScalar(sc::kTransparency, 0.5);
            surface.options[sc::kRefractionOptions] = 1; // ray traced
        }
    }
    s.start();
    expectColour(s.render().centre(), 0.25, 0.25, 0.5, "blue over green over red");
}

TEST(InstanceShading, ThePixelFilterRendersCameraRaysAsTheVolumetricHandlerWould) {
    auto renderWith = [](bool pixelFilter, bool enabled) {
        LitFace s;
        s.light(LightType::Distant).rotation({kPi / 3, 0, 0});
        if (pixelFilter) s.withPixelFilter(enabled);
        s.start();
        return s.render();
    };
    const test::RenderedImage volumetric = renderWith(false, false);
    const test::RenderedImage filtered = renderWith(true, true);
    const test::RenderedImage disabled = renderWith(true, false);
    expectColour(volumetric.centre(), 0.4, 0.3, 0.2, "volumetric");
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const Pixel a = volumetric.at(x, y), b = filtered.at(x, y), c = disabled.at(x, y);
            expectColour(b, a.r, a.g, a.b, "pixel filter at " + std::to_string(x) + "," +
                                               std::to_string(y));
            EXPECT_NEAR(b.depth, a.depth, 1e-4) << x << "," << y;
            expectColour(c, a.r, a.g, a.b, "disabled pixel filter");
        }
}

// Coverage by alpha option, the same whether the module draws the instance or the host draws the
// object. An opaque surface covers its pixel under every option but 1, the unlisted ones too.
TEST(InstanceShading, CoverageFollowsTheAlphaOptionsAndAnOpaqueInstanceIsOpaque) {
    struct Case {
        const char* name;
        int alphaOption;
        double alphaValue;
        float expected;
    };
    const Case cases[] = {
        {"option 0 (default): opaque covers fully", 0, 1.0, 1.0f},
        {"option 1: the alpha value whatever lies behind", 1, 0.25, 0.25f},
        {"option 2: 1 - transparency", 2, 1.0, 1.0f},
        {"an unlisted option: as 0", 3, 0.25, 1.0f},
    };
    for (const Case& c : cases) {
        for (bool instance : {true, false}) {
            LitFace s;
            s.surface().options[sc::kAlphaOptions] = c.alphaOption;
            s.surface().setScalar(sc::kAlphaValue, c.alphaValue);
            s.withPixelFilter(); // the volumetric path hides what is behind with full opacity
            if (!instance) showTheObjectInstead(s);
            s.start();
            EXPECT_FLOAT_EQ(s.render().centre().alpha, c.expected)
                << c.name << (instance ? ", instance" : ", host object");
        }
    }
}

// The tint shader's saved state in an object file: block "GRAD" with the kind tag, flags 0, the
// key count, and per key position, red, green, blue and an unused extra, big-endian.
std::vector<std::uint8_t> gradientData(const std::vector<std::array<float, 4>>& keys) {
    std::vector<std::uint8_t> block;
    const auto put = [&block](std::uint32_t v, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            block.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto putFloat = [&put](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(bits, 4);
    };
    constexpr std::uint32_t grad = 0x47524144; // "GRAD"
    put(grad, 4);
    put(static_cast<std::uint32_t>(12 + 20 * keys.size()), 2);
    put(grad, 4);
    put(0, 4);
    put(static_cast<std::uint32_t>(keys.size()), 4);
    for (const auto& key : keys) {
        for (float v : key)
            putFloat(v);
        putFloat(0.0f);
    }
    return block;
}

// A tint shader block on the surface, its gradient one colour throughout: that colour multiplies
// the surface's colour whether the module shades an instance of the object or the host shades
// the object itself.
TEST(InstanceShading, TheTintShaderOnTheSurfaceTintsInstancesAndHostObjectsAlike) {
    const double green = 0.25;
    for (bool instance : {true, false}) {
        LitFace s;
        s.light(LightType::Distant);
        s.surface().blocks.push_back(refhost::lwo2::makeShaderBlock(
            "Varnix", gradientData({{0.0f, 1.0f, 0.25f, 0.0f}, {1.0f, 1.0f, 0.25f, 0.0f}})));
        if (!instance) showTheObjectInstead(s);
        s.start();
        expectColour(s.render().centre(), 0.8, 0.6 * green, 0.0,
                     instance ? "an instance" : "the host's own object");
    }
}

// An area light of quality 8 wants 64 samples; the ray budget caps them. Every sample faces the
// point, so each costs one host rayCast.
int countedCasts = 0;
double countingRayCast(const LWDVector, const LWDVector) {
    ++countedCasts;
    return -1.0;
}

TEST(InstanceShading, AreaLightSamplesAreCappedByTheRayBudget) {
    LitFace s;
    const refhost::ItemId light = s.light(LightType::Area, {0, 0, -3});
    s.builder.scene().item(light)->light.quality = 8;
    s.start();
    const ShadingScene scene = ShadingScene::fromHost();
    SurfaceSample sample;
    sample.position = {0, 0, -0.5};
    sample.normal = {0, 0, -1};
    sample.colour = {1, 1, 1};
    sample.diffuse = 1.0;
    const InstancePath path{};
    ShadingHostFunctions host;
    host.rayCast = countingRayCast;
    const ModuleTracer context({}, path, host, 0, scene);
    for (int budget : {64, 10}) {
        countedCasts = 0;
        lightContribution(LightFacts::read(test::handleOf(light), scene.time), sample, {0, 0, -1},
                          budget, context);
        EXPECT_EQ(countedCasts, budget) << "budget " << budget;
    }
}

} // namespace
} // namespace varnix
