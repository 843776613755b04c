// How wide a camera ray's footprint grows: both renderers hand it on to every traced ray, so that
// texture filtering and blurred lookups see the same spot size on instances and host surfaces.
#pragma once

namespace varnix {

// The share of a pixel that one antialiasing pass's ray covers, k = 1 / sqrt(min(passes, 17)),
// with k = 1 at 35 passes per pixel; fewer than one pass counts as one. A camera ray's spot
// slope is frustum * k / 2 (the frustum: 2 tan(hfov / 2) / width, per metre).
double footprintScale(int passesPerPixel);

} // namespace varnix
