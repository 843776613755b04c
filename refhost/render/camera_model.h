// The render camera at one time, and the pass schedule of a frame: the one camera model that
// the host's rays and a pixel filter's own camera rays share, so that both line up to the pixel.
//
// The ray of pixel (sx, sy) (sx, sy: the pixel's corner, column and row from the top; fractional
// values move within the pixel) with zoom z, focal distance fd, frame w x h, pixel aspect pa and
// the camera's world axes R, U, F (scale included):
//   u = (sx + 0.5 - w/2) * pa / (h/2),  v = (h/2 - sy - 0.5) / (h/2)
//   D = F fd + U (v fd / z) + R (u fd / z),  direction = normalize(D), origin = camera position.
#pragma once

#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "shading_model/lens_offsets.h"

namespace refhost {
class Scene;
}

namespace refhost::render {

struct CameraRay {
    Vec3 origin;
    Vec3 direction; // unit
};

// A lens position of the neutral lens table (shading_model/lens_offsets.h), in units of the
// aperture.
using varnix::LensOffset;

class CameraModel {
public:
    // The camera `camera` of `scene` at `time` seconds, rendering `width` x `height` pixels (the
    // camera's own frame size when 0). A zoom below 1e-10 is taken as 1e-10.
    CameraModel(const Scene& scene, ItemId camera, double time, int width = 0, int height = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    Vec3 position() const { return position_; }
    Vec3 forward() const { return forward_; }
    // Pixel footprint per metre along a ray: 2 tan(hfov / 2) / width.
    double frustum() const { return frustum_; }
    bool depthOfField() const { return dof_; }

    // The ray through (sx, sy) with the lens at `lens` (no lens offset: the pinhole ray). With
    // depth of field the ray starts at the lens offset (aperture focal length / f-stop, in the
    // camera's right and up directions) and passes through the same point at the focal
    // distance as the pinhole ray, so what lies at the focal distance stays sharp.
    CameraRay ray(double sx, double sy, LensOffset lens = {}) const;

private:
    int width_ = 0, height_ = 0;
    double zoom_ = 1.0, focalDistance_ = 1.0, pixelAspect_ = 1.0, aperture_ = 0.0;
    double frustum_ = 0.0;
    bool dof_ = false;
    Vec3 position_, right_, up_, forward_;
};

// One antialiasing pass: its sub-pixel offset (host rays only), its lens position and its time.
struct PassPlan {
    double jitterX = 0.0, jitterY = 0.0; // pixels, in (-0.5, 0.5)
    LensOffset lens;
    double time = 0.0; // seconds
};

// The passes of a frame at `frameTime`: `passes` sub-pixel offsets by a fixed stratified pattern
// (none for a single pass); lens positions from the pixel filter's lens table for 9, 17 and 33
// passes (the centre otherwise); with motion blur each pass at its own time in the interval of
// `blurFrames` frames ending at the frame's time.
std::vector<PassPlan> planPasses(int passes, double frameTime, double framesPerSecond,
                                 bool motionBlur, double blurFrames, bool depthOfField);

} // namespace refhost::render
