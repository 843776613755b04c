#include "tint/tint_gradient.h"

#include "distribution/random.h"

#include <algorithm>
#include <cmath>

namespace varnix {
namespace {

constexpr double kGamma = 2.2;
constexpr double kInverseGamma = 0.45454545454545453; // 1 / 2.2, as the blend has always used

// Keys hold 0 .. 1; a value below 0 (from a hand-edited file) would make the power NaN.
double linearised(double component) {
    return std::pow(std::max(component, 0.0), kGamma);
}

} // namespace

TintGradient::TintGradient() {
    resetToDefault();
}

void TintGradient::resetToDefault() {
    keys = {TintKey{0.0, {0.0, 0.0, 0.0}, 0.0}, TintKey{1.0, {1.0, 1.0, 1.0}, 0.0}};
    selected.reset();
    dragging = 0;
}

TintColour TintGradient::colourAt(double t) const {
    const TintKey& first = keys.front();
    if (t <= 0.0) return first.colour;
    if (t >= 1.0) return keys.back().colour;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const TintKey& k = keys[i];
        const TintKey& n = keys[i + 1];
        if (!(k.position <= t && n.position >= t)) continue;
        if (k.position == n.position) return k.colour;
        return blend(k.colour, n.colour, (t - k.position) / (n.position - k.position));
    }
    return first.colour;
}

TintColour TintGradient::blend(const TintColour& from, const TintColour& to, double f) {
    TintColour c{};
    for (std::size_t j = 0; j < 3; ++j) {
        const double a = linearised(from[j]);
        const double b = linearised(to[j]);
        c[j] = std::clamp(std::pow(std::max(a + f * (b - a), 0.0), kInverseGamma), 0.0, 1.0);
    }
    return c;
}

double objectTintPosition(unsigned int objectItemNumber) {
    return elementHash(objectItemNumber);
}

} // namespace varnix
