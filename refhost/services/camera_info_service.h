// "LW Camera Info 2" over the current host's scene.
//
// Zoom factor, resolution, pixel aspect, focal distance and f-stop come from the camera item.
// The film is 24 mm high, so focal length = zoom * 12 mm; the vertical field of view is
// 2 atan(1 / zoom) and the horizontal one 2 atan(width * aspect / (height * zoom)), the same
// frustum the camera rays of the renderer use. Region and mask limits are the whole frame.
// Unknown items and non-cameras answer zero.
#pragma once

#include "framework/host/lwrender.h"

namespace refhost {

inline constexpr double kHalfFilmHeightMm = 12.0;

const LWCameraInfo* cameraInfoTable();

} // namespace refhost
