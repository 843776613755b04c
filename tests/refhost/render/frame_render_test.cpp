// Whole frames through the host's frame loop with a small volumetric handler of the test's own
// (an in-process module): sample integration, garbage samples, host and handler shadows, depth,
// and the same image for 1 and 4 render threads.
#include "refhost/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host/lwvolume.h"
#include "refhost/scene/scene_builder.h"

namespace refhost::render {
namespace {

// What the test handler adds. Camera rays: one sample at 1 m of optical depth ln 2 (half the
// light through) in red, plus garbage that must change nothing. Shadow rays: `shadowOpacity`.
struct Fogger {
    static inline bool cameraFog = false;
    static inline double shadowOpacity = 0.0; // 0: no sample on shadow rays
    static inline std::atomic<int> shadowRays{0};
    static inline std::atomic<int> badShadowFlags{0};
};

LWInstance create(void*, void*, LWError*) {
    static int instance;
    return &instance;
}
void destroy(LWInstance) {}
LWError load(LWInstance, const LWLoadState*) { return nullptr; }
LWError init(LWInstance, int) { return nullptr; }
void cleanup(LWInstance) {}
LWError newTime(LWInstance, LWFrame, LWTime) { return nullptr; }
unsigned flags(LWInstance) { return LWVOLF_SHADOWS; }

double evaluate(LWInstance, LWVolumeAccess* a) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    if (!(a->flags & LWVEF_COLOR)) {
        ++Fogger::shadowRays;
        if (!(a->flags & LWVEF_RAYTRACE)) ++Fogger::badShadowFlags;
        if (Fogger::shadowOpacity > 0.0) {
            const double o = Fogger::shadowOpacity;
            LWVolumeSample s{0.5, 0.0, {o, o, o}, {0, 0, 0}};
            a->addSample(a->ray, &s);
        }
        return a->farClip;
    }
    if (!Fogger::cameraFog || (a->flags & LWVEF_RAYTRACE)) return a->farClip;
    const double ln2 = std::log(2.0);
    LWVolumeSample fog{1.0, 0.0, {ln2, ln2, ln2}, {1.0, 0.0, 0.0}};
    LWVolumeSample garbage[] = {
        {0.5, 0.0, {nan, nan, nan}, {5.0, 5.0, 5.0}},   // NaN opacity: nothing
        {0.6, 0.0, {-3.0, -3.0, -3.0}, {5.0, 5.0, 5.0}}, // negative opacity: nothing
        {0.7, 0.0, {0.0, 0.0, 0.0}, {inf, nan, -1.0}},   // transparent anyway
        {nan, 0.0, {inf, inf, inf}, {0, 0, 0}},          // nowhere on the segment
    };
    a->addSample(a->ray, &fog);
    for (LWVolumeSample& g : garbage)
        a->addSample(a->ray, &g);
    return a->farClip;
}

int activate(int version, GlobalFunc*, void* local, void*) {
    if (version != LWVOLUMETRIC_VERSION) return AFUNC_BADVERSION;
    static LWRenderFuncs* unused = nullptr;
    (void)unused;
    auto* h = static_cast<LWVolumetricHandler*>(local);
    h->inst->create = create;
    h->inst->destroy = destroy;
    h->inst->load = load;
    h->rend->init = init;
    h->rend->cleanup = cleanup;
    h->rend->newTime = newTime;
    h->evaluate = evaluate;
    h->flags = flags;
    return AFUNC_OK;
}

void* startup() { return reinterpret_cast<void*>(1); }
void shutdown(void*) {}
ServerRecord servers[] = {{LWVOLUMETRIC_HCLASS, "Fogger", activate, nullptr},
                          {nullptr, nullptr, nullptr, nullptr}};
const ModuleDescriptor kModule = {MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, startup, shutdown, servers};

constexpr double kDown = std::numbers::pi / 2.0;

// A 10 m grey floor at y = 0 seen from 5 m straight above, a 1 m square 1 m above the floor that
// the camera does not see but that casts a shadow, a light straight above, no ambient light, a
// black backdrop.
struct Stage {
    explicit Stage(bool occluder = true, LightType light = LightType::Distant) {
        SceneBuilder b;
        b.object("Floor", gridMesh(2, 2, 10.0));
        if (occluder) {
            // Double-sided: shadow rays meet it from below, and single-sided polygons are
            // missed from behind by every ray, as instances' polygons are.
            ObjectMesh square = gridMesh(2, 2, 1.0, "Square");
            square.surface("Square")->options[surface_channel::kSidedness] = 3;
            auto o = b.object("Occluder", std::move(square)).position({0, 1, 0});
            o.item().object.unseenByCamera = true;
        }
        b.light("Light", light).position({0, 4, 0}).rotation({0, kDown, 0});
        auto cam = b.camera("Camera").position({0, 5, 0}).rotation({0, kDown, 0});
        cam.item().camera.frameWidth = 9;
        cam.item().camera.frameHeight = 9;
        cam.item().camera.zoomFactor = 1.0;
        b.plugin(LWVOLUMETRIC_HCLASS, "Fogger");
        b.scene().ambient.intensity = 0.0;
        b.scene().render.rayTraceShadows = true;
        scene = b.build();
    }
    FrameImage render(FrameSettings settings = {}) {
        SessionOptions options;
        options.inProcessModule = &kModule;
        options.modulePath = "(test module)";
        HostSession session(std::move(scene), "stage.lws", options);
        session.attachInstances();
        FrameRenderer renderer(session, settings);
        return renderer.render(0);
    }
    Scene scene;
};

float red(const FrameImage& f, int x, int y) { return f.rgba[4 * f.index(x, y)]; }
float alpha(const FrameImage& f, int x, int y) { return f.rgba[4 * f.index(x, y) + 3]; }

const float kGrey = 200.0f / 255.0f; // the default surface colour, lit head-on

TEST(FrameRender, HostGeometryShadowsTheFloorAndDepthIsAlongTheForwardAxis) {
    Fogger::cameraFog = false;
    Fogger::shadowOpacity = 0.0;
    Fogger::badShadowFlags = 0;
    const FrameImage f = Stage().render();
    EXPECT_NEAR(red(f, 4, 4), 0.0f, 1e-6f);  // under the occluder
    EXPECT_NEAR(red(f, 0, 0), kGrey, 1e-5f); // open floor
    EXPECT_EQ(alpha(f, 0, 0), 1.0f);         // opaque
    EXPECT_NEAR(f.depth[f.index(4, 4)], 5.0f, 1e-5f);
    EXPECT_NEAR(f.depth[f.index(0, 0)], 5.0f, 1e-5f); // z depth, not ray length
    EXPECT_EQ(Fogger::badShadowFlags, 0);
}

// Rays the tracer cannot take (a coordinate beyond about 1.8e18) are skipped, not traced: a
// camera that far, or a lens that wide, renders an image of finite values instead of stopping
// the program inside the tracer.
TEST(FrameRender, RaysBeyondWhatTheTracerTakesAreSkipped) {
    Fogger::cameraFog = false;
    Fogger::shadowOpacity = 0.0;
    Fogger::badShadowFlags = 0;
    struct Case {
        const char* what;
        void (*arrange)(Item& camera);
    };
    const Case cases[] = {
        {"a far camera", [](Item& c) { c.motion.setConstant(Channel::PositionY, 3e18); }},
        {"a lens of f-stop 1e-30",
         [](Item& c) {
             c.camera.depthOfField = true;
             c.camera.fStop = 1e-30;
         }},
        {"a lens of f-stop 0",
         [](Item& c) {
             c.camera.depthOfField = true;
             c.camera.fStop = 0.0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        c.arrange(*stage.scene.findByName("Camera"));
        FrameSettings settings;
        settings.passes = 9;
        const FrameImage f = stage.render(settings);
        for (float v : f.rgba)
            ASSERT_TRUE(std::isfinite(v));
        for (float v : f.depth)
            ASSERT_FALSE(std::isnan(v));
    }
}

TEST(FrameRender, HandlerSamplesIntegrateOverTheBackdropAndGarbageChangesNothing) {
    Fogger::cameraFog = true;
    Fogger::shadowOpacity = 0.0;
    Stage stage(false);
    stage.scene.item(stage.scene.findByName("Floor")->id)->active = false; // nothing but fog
    const FrameImage f = stage.render();
    // Half the black backdrop shows through half-transparent red fog.
    EXPECT_NEAR(red(f, 4, 4), 0.5f, 1e-6f);
    EXPECT_EQ(f.rgba[4 * f.index(4, 4) + 1], 0.0f);
    EXPECT_NEAR(alpha(f, 4, 4), 0.5f, 1e-6f);
}

TEST(FrameRender, HandlerShadowSamplesShadowTheFloor) {
    Fogger::cameraFog = false;
    Fogger::shadowRays = 0;
    Fogger::shadowOpacity = std::log(4.0); // a quarter of the light passes
    const FrameImage f = Stage(false, LightType::Point).render();
    EXPECT_GT(Fogger::shadowRays, 0);
    // Point light 4 m above the centre, no falloff: grey * cos 0 * 1/4.
    EXPECT_NEAR(red(f, 4, 4), kGrey * 0.25f, 1e-5f);
    Fogger::shadowOpacity = std::numeric_limits<double>::infinity();
    const FrameImage black = Stage(false, LightType::Point).render();
    EXPECT_EQ(red(black, 4, 4), 0.0f);
    Fogger::shadowOpacity = 0.0;
}

TEST(FrameRender, SameImageForOneAndFourThreads) {
    Fogger::cameraFog = true;
    Fogger::shadowOpacity = 0.5;
    auto render = [](int threads) {
        Stage stage(true, LightType::Area);
        stage.scene.findByName("Light")->light.quality = 3;
        return stage.render({24, 18, 5, threads});
    };
    const FrameImage one = render(1), four = render(4);
    EXPECT_EQ(one.rgba, four.rgba);
    EXPECT_EQ(one.depth, four.depth);
    Fogger::cameraFog = false;
    Fogger::shadowOpacity = 0.0;
}

} // namespace
} // namespace refhost::render
