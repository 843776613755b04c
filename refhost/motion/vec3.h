// The reference host's name for the double-precision 3-vector of the neutral maths
// (vecmath/vec3.h), which its motion, scene and shading code share with the module.
#pragma once

#include "vecmath/vec3.h"

namespace refhost {

using varnix::Vec3;

} // namespace refhost
