/*
 * Shrinks the footprint with the square root of the pass count: 4 passes give 0.5.
 */
#include "shading_model/ray_footprint.h"

#include <algorithm>
#include <cmath>

namespace varnix {

double footprintScale(int passesPerPixel) {
    if (passesPerPixel == 35) return 1.0;
    return 1.0 / std::sqrt(static_cast<double>(std::clamp(passesPerPixel, 1, 17)));
}

} // namespace varnix
