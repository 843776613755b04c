#include "distribution/representative_choice.h"

#include "distribution/random.h"

#include <cmath>
#include <vector>

namespace varnix {

namespace {

double weightOf(const PreparedRepresentative& rep, const EmitterLocation& location) {
    double w = rep.density;
    if (const auto d = weightMapAverage(rep.densityMap, location); d && std::isfinite(*d)) w *= *d;
    return w;
}

} // namespace

int chooseRepresentative(const DistributionContext& context, double r,
                         const EmitterLocation& location) {
    const auto& reps = context.representatives;
    const int count = static_cast<int>(reps.size());
    std::vector<double>& weights = context.weightScratch;
    weights.resize(reps.size());
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        weights[i] = weightOf(reps[i], location);
        sum += weights[i];
    }
    // Finite weights can still overflow when added; such a sum decides nothing.
    if (sum == 0.0 || !std::isfinite(sum)) return noRepresentative;
    if (sum < 1.0) sum = 1.0;
    double t = sum * deriveRandom(r, context.seedBase + drawRepresentative);
    for (int i = 0; i < count; ++i) {
        if (t < weights[i]) return i;
        t -= weights[i];
    }
    return noRepresentative;
}

} // namespace varnix
