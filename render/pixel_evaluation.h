// The pixel filter's work for one pixel of one antialiasing pass: its own camera ray (with the
// pass's lens position under depth of field), bounded by the host's depth buffer so that host
// geometry in front hides the instances, shaded over the pixel's colour and written back with its
// alpha and depth.
#pragma once

#include "framework/host/lwfilter.h"
#include "render/instance_sets.h"
#include "render/pass_facts.h"
#include "vecmath/matrix34.h"

namespace varnix {

// The render camera's ray through pixel corner (sx, sy) at the host's current time, for pass
// `passIndex`: u = (sx + 0.5 - w/2) pa / (h/2), v = (h/2 - sy - 0.5) / (h/2), towards
// D = F fd + U (v fd / zoom) + R (u fd / zoom) from the camera's world position. With depth of
// field the ray starts at the pass's lens position (aperture focal length / f-stop, along the
// camera's right and up axes) and still passes through the pinhole ray's point at the focal
// distance, so what lies at the focal distance stays sharp.
struct CameraRay {
    Vec3 origin;
    Vec3 direction; // unit
    Vec3 forward;   // the camera's unit forward axis: depth is distance along it
    double spotSlope = 0.0;
    bool valid = false; // false without a render camera or the camera service
};
CameraRay pixelCameraRay(double sx, double sy, int passIndex);

// The render camera as pixelCameraRay reads it, once per pass: every pixel's ray of the pass
// from it is the ray pixelCameraRay gives, bit for bit.
struct PixelCamera {
    bool valid = false; // false without a render camera or the camera service, or with no pixels
    Vec3 position, right, up, forward; // world; axes scale included, as the host answers them
    double zoom = 1e-10, focalDistance = 0.0, width = 0.0, height = 0.0, pixelAspect = 1.0;
    bool depthOfField = false;
    Vec3 lensShift; // the pass's lens position under depth of field, in world units
    double spotSlope = 0.0;

    // At the host's current time, for pass `passIndex`.
    static PixelCamera read(int passIndex);
    CameraRay ray(double sx, double sy) const;
};

// Leaves the pixel untouched when no instance lies in front of the host's surface. Safe on any
// number of render threads at once. Throws PluginException from a hit's evaluation.
void evaluatePixel(const LWPixelAccess& access, int passIndex, const InstanceSets& sets);
// The same with the pass's facts and camera as read when the pass started.
void evaluatePixel(const LWPixelAccess& access, const PassFacts& pass, const PixelCamera& camera,
                   const InstanceSets& sets);

} // namespace varnix
