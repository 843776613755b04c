// The pixel filter's work for one pixel of one antialiasing pass: its own camera ray (with the
// pass's lens position under depth of field), bounded by the host's depth buffer so that host
// geometry in front hides the instances, shaded over the pixel's colour and written back with its
// alpha and depth.
#pragma once

#include "framework/host/lwfilter.h"
#include "render/instance_sets.h"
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

// Leaves the pixel untouched when no instance lies in front of the host's surface. Safe on any
// number of render threads at once. Throws PluginException from a hit's evaluation.
void evaluatePixel(const LWPixelAccess& access, int passIndex, const InstanceSets& sets);

} // namespace varnix
