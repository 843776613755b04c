// The host's camera ray of a pixel is the pixel filter's formula, worked out by hand.
#include "refhost/render/camera_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "refhost/scene/scene_builder.h"

namespace refhost::render {
namespace {

Scene cameraScene(double zoom, double focalDistance, bool dof) {
    SceneBuilder b;
    auto cam = b.camera("Camera");
    cam.item().camera.zoomFactor = zoom;
    cam.item().camera.focalDistance = focalDistance;
    cam.item().camera.frameWidth = 4;
    cam.item().camera.frameHeight = 2;
    cam.item().camera.depthOfField = dof;
    return b.build();
}

TEST(CameraModel, PixelRayIsThePixelFilterFormula) {
    const Scene s = cameraScene(2.0, 1.0, false);
    const CameraModel c(s, s.currentCamera, 0.0);
    // Pixel (0, 0) of 4 x 2: u = (0.5 - 2) / 1 = -1.5, v = (1 - 0.5) / 1 = 0.5;
    // D = (0, 0, 1) + (0, 1, 0) 0.5 / 2 + (1, 0, 0) (-1.5 / 2) = (-0.75, 0.25, 1).
    const CameraRay r = c.ray(0.0, 0.0);
    const double len = std::sqrt(0.75 * 0.75 + 0.25 * 0.25 + 1.0);
    EXPECT_NEAR(r.direction.x, -0.75 / len, 1e-15);
    EXPECT_NEAR(r.direction.y, 0.25 / len, 1e-15);
    EXPECT_NEAR(r.direction.z, 1.0 / len, 1e-15);
    EXPECT_EQ(r.origin, Vec3{});
    // The focal distance cancels out of the direction.
    const Scene far = cameraScene(2.0, 7.0, false);
    const CameraRay r7 = CameraModel(far, far.currentCamera, 0.0).ray(0.0, 0.0);
    EXPECT_NEAR(r7.direction.x, r.direction.x, 1e-15);
}

TEST(CameraModel, FocusedDepthOfField) {
    const LensOffset l = varnix::lensOffset(9, 1);
    const Scene s = cameraScene(2.0, 3.0, true);
    const CameraModel c(s, s.currentCamera, 0.0);
    const CameraRay pin = c.ray(1.0, 0.0);
    const CameraRay lens = c.ray(1.0, 0.0, l);
    EXPECT_NE(lens.origin, pin.origin);
    // Both pass through the same point at the focal distance along the forward axis.
    const Vec3 a = pin.origin + pin.direction * (3.0 / pin.direction.z);
    const Vec3 b = lens.origin + lens.direction * ((3.0 - lens.origin.z) / lens.direction.z);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
}

TEST(PassPlan, JitterOnlyWithSeveralPassesAndBlurTimesEndAtTheFrame) {
    const auto one = planPasses(1, 1.0, 30.0, true, 0.5, false);
    EXPECT_EQ(one[0].jitterX, 0.0);
    EXPECT_EQ(one[0].time, 1.0);
    const auto two = planPasses(2, 1.0, 30.0, true, 0.6, false);
    EXPECT_EQ(two[0].jitterX, -0.25);
    EXPECT_EQ(two[1].jitterX, 0.25);
    // Interval of 0.6 frames (0.02 s) ending at 1.0 s: pass times 1 - 0.02 * (1 - (i + 0.5)/2).
    EXPECT_NEAR(two[0].time, 1.0 - 0.015, 1e-15);
    EXPECT_NEAR(two[1].time, 1.0 - 0.005, 1e-15);
}

} // namespace
} // namespace refhost::render
