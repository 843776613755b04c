// The untextured channels a render thread keeps per surface: read again for a new pass or another
// time, so that a surface edited between passes shades with its new values.
#include "render/surface_channels.h"

#include "framework/host/lwsurf.h"
#include "framework/host_services.h"
#include "refhost/scene/scene.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

class SurfaceChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.builder.object("Ball", test::polygonMesh({{}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}));
        scene.start();
        LWSurfaceID* surfaces = hostServices.surfaceFuncs->byName("Default", nullptr);
        ASSERT_NE(surfaces, nullptr);
        surface = surfaces[0];
        hostSurface = &scene.scene().items(refhost::ItemType::Object)[0]->object.mesh->surfaces[0];
        forgetSurfaceChannels();
    }

    test::HostScene scene;
    LWSurfaceID surface = nullptr;
    refhost::Surface* hostSurface = nullptr;
};

TEST_F(SurfaceChannelsTest, ANewPassReadsTheSurfaceAgain) {
    hostSurface->setScalar("Diffuse", 0.25);
    EXPECT_EQ(surfaceChannels(surface, 0.0).diffuse, 0.25);
    hostSurface->setScalar("Diffuse", 0.75);
    forgetSurfaceChannels();
    EXPECT_EQ(surfaceChannels(surface, 0.0).diffuse, 0.75);
}

TEST_F(SurfaceChannelsTest, AnotherTimeReadsTheSurfaceAgain) {
    hostSurface->setScalar("Luminosity", 0.5);
    EXPECT_EQ(surfaceChannels(surface, 0.0).luminosity, 0.5);
    hostSurface->setScalar("Luminosity", 0.125);
    EXPECT_EQ(surfaceChannels(surface, 1.0).luminosity, 0.125);
}

} // namespace
} // namespace varnix
