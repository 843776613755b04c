// The colour a shaded point hands back, from its lit parts: the diffuse light seen through fog
// and dimmed by the surface's transparency, the highlight that fog swallows in part, and what the
// surface shows through and in itself, each cleaned of negative and non-finite components. The
// same for instances and host surfaces.
#pragma once

#include "shading_model/fog_ramp.h"
#include "vecmath/colour.h"

namespace varnix {

// `fogColour()` is asked only when there is fog to blend in (fogAmount != 0).
template <LinearColour C, class FogColour>
C shadedColour(C diffuse, C specular, C secondary, double transparency, double specularity,
               double fogAmount, const FogColour& fogColour) {
    if (fogAmount != 0.0) diffuse = fogBlend(diffuse, C(fogColour()), fogAmount);
    if (transparency != 0.0) diffuse = diffuse * (1.0 - transparency);
    if (specularity != 0.0) specular = fogFade(specular, fogAmount);
    return finiteNonNegative(diffuse) + finiteNonNegative(specular) + finiteNonNegative(secondary);
}

} // namespace varnix
