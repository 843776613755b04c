/*
 * Works out what a light gives to a point, with no state between calls. For area and linear
 * lights, lightSampleCount fixes n, lightSamplePoint places each i below n, and lightSampleWeight
 * turns the direction and falloff of that sample into its share.
 */
#include "shading_model/light_model.h"

#include "shading_model/sample_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varnix {

double falloffFactor(Falloff kind, double range, double d) {
    switch (kind) {
    case Falloff::Off:
        return 1.0;
    case Falloff::Linear:
        return std::max(0.0, 1.0 - d / range);
    case Falloff::InverseDistance:
        return range / d;
    case Falloff::InverseDistanceSquared:
        return (range / d) * (range / d);
    }
    return 1.0;
}

double spotConeWeight(Vec3 forward, Vec3 lightPosition, Vec3 point, double coneAngle,
                      double edgeAngle) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN; the clamp prevents that.
    const double angle =
        std::acos(std::clamp(dot(normalize(forward), normalize(point - lightPosition)), -1.0, 1.0));
    const double inside = coneAngle - angle;
    if (inside < 1e-12) return 0.0;
    return edgeAngle <= 1e-12 ? 1.0 : std::min(1.0, inside / edgeAngle);
}

int lightSampleCount(const LightExtent& light, int quality, int budget) {
    // Quality 3 asks for 9 samples on an area light and 6 on a linear one, before the budget cuts
    // it.
    const int wanted = light.area ? quality * quality : 2 * quality;
    return std::max(1, std::min(budget, wanted));
}

Vec3 lightSamplePoint(const LightExtent& light, int i, int n, double rotation) {
    if (light.area) {
        const SamplePoint p = rotatedSamplePoint(static_cast<std::uint32_t>(i),
                                                 static_cast<std::uint32_t>(n), rotation);
        return light.position + light.right * (p.v - 0.5) + light.up * (p.u - 0.5);
    }
    // The rotation moves a sample by at most 0.45 of a stratum either way, so it stays in its own:
    // with n = 4 and rotation 0.5, sample 0 sits at t = 0.125.
    const double t = ((rotation - 0.5) * 0.9 + i + 0.5) / n;
    return light.position + light.forward * (t - 0.5);
}

double lightSampleWeight(const LightExtent& light, Vec3 axis, Vec3 toSample, double falloff) {
    const double cosine = dot(toSample, axis);
    const double spread =
        light.area ? std::fabs(cosine) : std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
    return 2.0 * falloff * spread;
}

} // namespace varnix
