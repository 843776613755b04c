// The reference host's name for the 3x4 matrix of the neutral maths (vecmath/matrix34.h):
// p' = M·(p, 1), columns 0-2 the X, Y and Z axes (scale included), column 3 the translation;
// A * B applies B first.
#pragma once

#include "refhost/motion/vec3.h"
#include "vecmath/matrix34.h"

namespace refhost {

using varnix::Matrix34;

} // namespace refhost
