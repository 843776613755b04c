// The colour of the scene's backdrop seen along a direction: the one formula that the backdrop
// service, the renderer and fog share.
#pragma once

#include "refhost/motion/vec3.h"
#include "refhost/scene/scene_settings.h"

namespace refhost {

// A solid backdrop is its colour. A gradient blends from the sky colour at the horizon towards the
// zenith colour straight up, and from the ground colour towards the nadir colour straight down;
// with e the elevation as a fraction of a right angle, the blend is 1 - (1 - e)^squeeze, so a
// larger squeeze narrows the band of horizon colour. `direction` need not be unit length; the
// zero vector looks at the horizon.
Vec3 backdropColor(const Backdrop& backdrop, Vec3 direction);

} // namespace refhost
