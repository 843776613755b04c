/*
 * Divides a ray budget among three effects and spreads blurred rays over a cone. splitBudget
 * stands alone, while blurCone prepares the frame, exponent and ray count that coneDirection then
 * reads for each ray j. Randomness comes in through positionDraw and rotation, so equal inputs
 * give equal rays.
 */
#include "shading_model/ray_spread.h"

#include "shading_model/sample_patterns.h"
#include "vecmath/golden_draws.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace varnix {

BudgetSplit splitBudget(double wA, double wT, double wR, int budget, double positionDraw) {
    BudgetSplit split;
    const double total = wA + wT + wR;
    const int nonZero = (wA != 0.0) + (wT != 0.0) + (wR != 0.0);
    int m = 0;
    // With fewer rays than effects none is guaranteed one, m stays 0 and every ray is drawn.
    if (nonZero <= budget) {
        split.additive = wA != 0.0;
        split.transparent = wT != 0.0;
        split.reflective = wR != 0.0;
        m = nonZero;
    }
    // Without additive transparency and transparency, and with draws and weights that are not
    // negative, every draw falls past both thresholds to reflection: counted at once, the same
    // count as the draws' (a surface that only reflects, or shows nothing, is the common case).
    if (wA == 0.0 && wT == 0.0 && !(wR < 0.0) && !(positionDraw < 0.0)) {
        if (budget > m) split.reflective += budget - m;
        return split;
    }
    for (int i = m; i < budget; ++i) {
        const double r = goldenDraw(positionDraw, static_cast<std::uint32_t>(i));
        // The factor just under 1 keeps a draw close to 1 from rounding up to the total and
        // landing on a reflection of zero weight. With weights 0.2, 0.3 and 0.5, a draw of 0.4
        // falls between 0.2 and 0.5 and goes to transparency.
        const double u = r * total * 0.999999999;
        if (u < wA)
            ++split.additive;
        else if (u < wA + wT)
            ++split.transparent;
        else
            ++split.reflective;
    }
    return split;
}

bool blurs(double blurring) {
    return blurring > 0.0 && std::isfinite(blurring);
}

BlurCone blurCone(Vec3 axis, double blurring, int budget, double rotation) {
    BlurCone cone;
    cone.axis = axis;
    // The inner limit of 1e6 keeps the cast within int. Blurring 0.04 gives 1 + 3 = 4 rays; from a
    // budget of 10 each gets 2, and the remainder is dropped.
    cone.rays = std::max(
        1, std::min(budget, 1 + static_cast<int>(std::min(15.0 * std::sqrt(blurring), 1e6))));
    cone.raysEach = std::max(1, budget / cone.rays);
    const double e = 36.0 / (blurring * blurring);
    cone.sharpness = 1.0 / (e + 1.0);
    // The cross product vanishes as the axis nears upVector, so t1 slides towards the X axis,
    // which still has a direction to normalize.
    const Vec3 c = cross(axis, upVector);
    cone.t1 = normalize(Vec3{1, 0, 0} + (c - Vec3{1, 0, 0}) * length(c));
    cone.t2 = cross(cone.t1, axis);
    cone.rotation = rotation;
    return cone;
}

Vec3 coneDirection(const BlurCone& cone, int j) {
    const SamplePoint p = rotatedSamplePoint(static_cast<std::uint32_t>(j),
                                             static_cast<std::uint32_t>(cone.rays), cone.rotation);
    // The floor on u bounds the cone: at blurring 1 the exponent is 1/37, and the widest ray leans
    // about 50 degrees from the axis.
    const double cosTheta = std::pow(std::max(p.u, 1e-7), cone.sharpness);
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * std::numbers::pi * p.v;
    return cone.axis * cosTheta + cone.t1 * (std::cos(phi) * sinTheta) +
           cone.t2 * (std::sin(phi) * sinTheta);
}

} // namespace varnix
