/*
 * Decides how the effects at a surface weigh and where a transmitted ray goes. The weights of
 * effectWeights meet the ray counts of a BudgetSplit in drawnEffectScale, which makes up for
 * effects that drew no ray. An index passed through effectiveIor equals the current one when
 * unusable, so transmissionOf sees no change of index to bend at.
 */
#include "shading_model/secondary_effects.h"

#include <algorithm>
#include <cmath>

namespace varnix {

EffectWeights effectWeights(double additiveTransparency, double transparency, double reflectivity) {
    EffectWeights w;
    w.additive = additiveTransparency * (1.0 - transparency) * (1.0 - transparency);
    w.transparent = transparency;
    w.reflective = reflectivity;
    w.total = w.additive + transparency + reflectivity;
    return w;
}

double drawnEffectScale(const EffectWeights& w, const BudgetSplit& split) {
    // With weights 0.2, 0.3 and 0.5 and rays for reflection alone, the scale is 1 / 0.5 = 2.
    const double drawn = (split.additive > 0 ? w.additive : 0.0) +
                         (split.transparent > 0 ? w.transparent : 0.0) +
                         (split.reflective > 0 ? w.reflective : 0.0);
    return drawn == 0.0 ? 0.0 : w.total / drawn;
}

double effectiveIor(double ior, double currentIor) {
    return std::isfinite(ior) && ior > 0.0 ? ior : currentIor;
}

Transmission transmissionOf(bool usesImage, double blurring, bool sceneTracesRefraction,
                            bool traced, double ior, double currentIor) {
    if ((usesImage && blurring != 0.0) || (sceneTracesRefraction && traced && ior != currentIor))
        return Transmission::Bent;
    if (!usesImage && (!sceneTracesRefraction || (traced && blurring == 0.0)))
        return Transmission::Straight;
    // Left over are an image without blur, and a blurred traced ray whose index does not change.
    return Transmission::Unbent;
}

bool refractedDirection(Vec3 normal, Vec3 toViewer, double eta, Vec3& direction) {
    const double c = std::max(0.0, dot(normal, toViewer));
    // At eta = 0.5 and c = 0.5 this is -0.5, total internal reflection. At eta = 1 it is c * c, so
    // the normal cancels below and the ray goes straight on.
    const double d = eta * eta - 1.0 + c * c;
    if (d < 0.0) {
        direction = normal * (2.0 * c) - toViewer;
        return false;
    }
    direction = normalize((normal * (c - std::sqrt(d)) - toViewer) * (1.0 / eta));
    return true;
}

} // namespace varnix
