// Scene, time, camera, light, backdrop and fog information from the scene model.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwlight.h"
#include "refhost/scene/scene_builder.h"
#include "services_test_support.h"

namespace refhost {
namespace {

using test::service;

class SceneRecordsTest : public ::testing::Test {
protected:
    SceneRecordsTest() {
        SceneBuilder b;
        b.object("Cube", unitCube());
        b.object("Grid", gridMesh(3, 3));
        light = b.light("Spot", LightType::Spot).color({1, 0.5, 0.25}).intensity(2.0).id();
        camera = b.camera("Camera").id();
        b.framesPerSecond(24).frameRange(1, 48, 2).currentFrame(12);
        scene = b.build();
        CameraProperties& c = scene.item(camera)->camera;
        c.frameWidth = 320;
        c.frameHeight = 240;
        c.zoomFactor = 2.0;
        c.antialiasing = 5;
        c.depthOfField = true;
        scene.render.rayTraceShadows = true;
        scene.render.rayTraceRefraction = true;
        scene.fog.type = FogType::Linear;
        scene.fog.maxDistance = 50.0;
        scene.backdrop.gradient = true;
        host = std::make_unique<ServiceHost>(scene);
    }

    ItemId light, camera;
    Scene scene;
    std::unique_ptr<ServiceHost> host;
};

TEST_F(SceneRecordsTest, SceneInfoReportsFramesRenderOptionsAndTheCamerasImage) {
    const LWSceneInfo* s = service<LWSceneInfo>(LWSCENEINFO_GLOBAL);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameStart, 1);
    EXPECT_EQ(s->frameEnd, 48);
    EXPECT_EQ(s->frameStep, 2);
    EXPECT_EQ(s->framesPerSecond, 24.0);
    EXPECT_EQ(s->numPoints, 8 + 9);
    EXPECT_EQ(s->numPolygons, 6 + 4);
    EXPECT_EQ(s->renderOpts, LWROPT_SHADOWTRACE | LWROPT_REFRACTTRACE | LWROPT_DEPTHOFFIELD);
    EXPECT_EQ(s->frameWidth, 320);
    EXPECT_EQ(s->frameHeight, 240);
    EXPECT_EQ(s->maxSamplesPerPixel, 5);
    EXPECT_EQ(fromItemHandle(s->renderCamera(0.0)), camera);
    EXPECT_STREQ(s->name, "Untitled");
    EXPECT_EQ(s->filename, nullptr);
    host->setSceneFile("/scenes/demo.lws");
    s = service<LWSceneInfo>(LWSCENEINFO_GLOBAL);
    EXPECT_STREQ(s->name, "demo.lws");
    EXPECT_STREQ(s->filename, "/scenes/demo.lws");
}

TEST_F(SceneRecordsTest, TimeIsFrameOverFramesPerSecond) {
    const LWTimeInfo* t = service<LWTimeInfo>(LWTIMEINFO_GLOBAL);
    EXPECT_EQ(t->frame, 12);
    EXPECT_DOUBLE_EQ(t->time, 0.5);
    host->setFrame(36);
    t = service<LWTimeInfo>(LWTIMEINFO_GLOBAL); // fetched again, as at every newTime
    EXPECT_EQ(t->frame, 36);
    EXPECT_DOUBLE_EQ(t->time, 1.5);
    host->setTime(1.02);
    t = service<LWTimeInfo>(LWTIMEINFO_GLOBAL);
    EXPECT_EQ(t->frame, 24);
    EXPECT_DOUBLE_EQ(t->time, 1.02);
}

TEST_F(SceneRecordsTest, CameraInfoMatchesTheCameraFrustum) {
    const LWCameraInfo* c = service<LWCameraInfo>(LWCAMERAINFO_GLOBAL);
    LWItemID cam = toItemHandle(camera);
    EXPECT_EQ(c->zoomFactor(cam, 0.0), 2.0);
    EXPECT_EQ(c->focalLength(cam, 0.0), 24.0);
    int w = 0, h = 0;
    c->resolution(cam, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    double hfov = 0, vfov = 0;
    c->fovAngles(cam, 0.0, &hfov, &vfov);
    EXPECT_DOUBLE_EQ(std::tan(vfov / 2), 0.5);
    EXPECT_DOUBLE_EQ(std::tan(hfov / 2), 320.0 / 240.0 / 2.0);
    EXPECT_EQ(c->dof(cam), 1);
    // Not a camera: zeros.
    c->resolution(toItemHandle(light), &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(c->zoomFactor(LWITEM_NULL, 0.0), 0.0);
}

TEST_F(SceneRecordsTest, LightInfoReadsTheLightItem) {
    const LWLightInfo* l = service<LWLightInfo>(LWLIGHTINFO_GLOBAL);
    LWItemID id = toItemHandle(light);
    EXPECT_EQ(l->type(id), LWLIGHT_SPOT);
    LWDVector c;
    l->color(id, 0.0, c);
    EXPECT_DOUBLE_EQ(c[0], 2.0);
    EXPECT_DOUBLE_EQ(c[1], 1.0);
    EXPECT_DOUBLE_EQ(c[2], 0.5);
    EXPECT_EQ(l->intensity(id, 0.0), 2.0);
    EXPECT_EQ(l->shadowType(id), LWLSHAD_RAYTRACE);
    l->ambient(0.0, c);
    EXPECT_DOUBLE_EQ(c[0], 0.25);
    l->color(toItemHandle(camera), 0.0, c);
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(l->type(LWITEM_NULL), 0);
}

TEST_F(SceneRecordsTest, BackdropAndFog) {
    const LWFogInfo* f = service<LWFogInfo>(LWFOGINFO_GLOBAL);
    EXPECT_EQ(f->type, LWFOG_LINEAR);
    EXPECT_EQ(f->maxDist(0.0), 50.0);
    const LWBackdropInfo* b = service<LWBackdropInfo>(LWBACKDROPINFO_GLOBAL);
    EXPECT_EQ(b->type, LWBACK_GRADIENT);
    const double up[3] = {0, 1, 0}, down[3] = {0, -1, 0}, level[3] = {1, 0, 0};
    struct Case {
        const double* ray;
        Vec3 expected;
    };
    for (Case c : {Case{up, scene.backdrop.zenith}, Case{down, scene.backdrop.nadir},
                   Case{level, scene.backdrop.sky}}) {
        double rgb[3];
        b->backdrop(0.0, c.ray, rgb);
        EXPECT_NEAR(rgb[0], c.expected.x, 1e-12);
        EXPECT_NEAR(rgb[2], c.expected.z, 1e-12);
    }
}

TEST(SceneRecordsModeler, ModelerHasNoSceneServicesButWordsAndMessages) {
    Scene scene;
    ServiceHost host(scene, HostMode::Modeler);
    EXPECT_EQ(service<LWTimeInfo>(LWTIMEINFO_GLOBAL), nullptr);
    EXPECT_NE(service<void>(LWMESSAGEFUNCS_GLOBAL), nullptr);
    EXPECT_NE(service<void>(LWMTUTILFUNCS_GLOBAL), nullptr);
}

} // namespace
} // namespace refhost
