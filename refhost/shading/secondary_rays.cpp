#include "refhost/shading/secondary_rays.h"

#include <algorithm>
#include <cmath>

#include "framework/host/lwraytrace.h"
#include "refhost/scene/backdrop_color.h"
#include "refhost/shading/shading_math.h"
#include "refhost/textures/texture_image.h"
#include "shading_model/environment_map.h"
#include "shading_model/ray_spread.h"
#include "shading_model/sample_patterns.h"
#include "shading_model/secondary_effects.h"

namespace refhost::shading {

namespace {

constexpr double kFar = 1e14;

struct Direction {
    Vec3 direction;
    double blurring = 0.0;
    int budget = 1;
    double ior = 1.0;
    bool traced = false;
    bool usesImage = false;
    const TextureImage* image = nullptr;
    double seamAngle = 0.0;
    int rayFlags = 0;
};

TraceRequest requestFor(const SurfaceSample& s, const ShadeInputs& in, Vec3 direction,
                        int budget, int rayFlags) {
    TraceRequest r;
    r.ray = {s.position, direction, kFar, in.receiver.origin};
    r.pathDistance = s.distance + s.extraDistance;
    r.spotSize = s.spotSize;
    r.spotSlope = s.spotSlope;
    r.budget = budget;
    r.rayFlags = rayFlags;
    r.depth = in.depth;
    return r;
}

// The colour along one direction: the environment, replaced by what a traced ray meets.
Vec3 alongDirection(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
                    Vec3 direction, const Direction& d, int budget, double& coverage) {
    coverage = 0.0;
    Vec3 colour = environmentColour(direction, d.usesImage, d.image, d.seamAngle, host);
    if (d.traced) host.traceRay(requestFor(s, in, direction, budget, d.rayFlags), colour, coverage);
    return colour;
}

// One ray, or for a blurring that spreads rays (ray_spread.h) the rays of its cone, averaged.
Vec3 traceDirection(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
                    const Direction& d, double& coverage) {
    coverage = 0.0;
    if (!varnix::blurs(d.blurring))
        return alongDirection(s, in, host, d.direction, d, d.budget, coverage);
    const varnix::BlurCone cone =
        varnix::blurCone(d.direction, d.blurring, d.budget, positionHash(s.position));
    Vec3 sum;
    double coverageSum = 0.0;
    for (int j = 0; j < cone.rays; ++j) {
        double cov = 0.0;
        sum = sum + alongDirection(s, in, host, coneDirection(cone, j), d, cone.raysEach, cov);
        coverageSum += cov;
    }
    coverage = coverageSum / cone.rays;
    return sum * (1.0 / cone.rays);
}

} // namespace

Vec3 environmentColour(Vec3 direction, bool usesImage, const TextureImage* image,
                       double seamAngle, const ShadingHost& host) {
    if (!usesImage) return backdropColor(host.settings().backdrop, direction);
    if (!image) return {};
    return varnix::sphericalLookup<Vec3>(direction, seamAngle, image->width(), image->height(),
                                         [image](int x, int y) {
                                             const auto p = image->pixel(x, y);
                                             return Vec3{p[0], p[1], p[2]};
                                         });
}

Vec3 secondaryContribution(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
                           double& coverage) {
    const varnix::EffectWeights w =
        varnix::effectWeights(s.additiveTransparency, s.transparency, s.reflectivity);
    coverage = 0.0;
    if (!std::isfinite(w.total)) return {};

    // Share the budget among the effects by hashed draws.
    const varnix::BudgetSplit split = varnix::splitBudget(w.additive, w.transparent, w.reflective,
                                                          in.budget, positionHash(s.position));
    const double k = drawnEffectScale(w, split);
    if (k == 0.0) return {};
    const double t = s.transparency;
    Vec3 x;
    const RenderOptions& options = host.settings().render;
    const Vec3 n = s.normal, v = in.view;

    if (split.additive > 0) x = x + in.behind * ((1.0 - t) * k * s.additiveTransparency);
    if (split.transparent > 0) {
        x = x * (1.0 - t);
        const double ior = varnix::effectiveIor(s.ior, in.currentIor);
        Vec3 through;
        switch (varnix::transmissionOf(s.refractionUsesImage, s.refractionBlurring,
                                       options.rayTraceRefraction, s.refractionTraced, ior,
                                       in.currentIor)) {
        case varnix::Transmission::Bent: {
            Vec3 bent;
            if (!refractedDirection(n, v, ior / in.currentIor, bent)) {
                // Total internal reflection: the ray mirrors instead, and what it brings back is
                // filtered and weighted like any transmitted light, so that glass seen at a
                // grazing angle is not brighter than the light it passes on.
                through = environmentColour(bent, s.refractionUsesImage, s.refractionImage,
                                            s.refractionSeamAngle, host);
                host.traceRay(requestFor(s, in, bent, split.transparent, LWRT_REFRACTION), through,
                              coverage);
            } else {
                through = traceDirection(s, in, host,
                                         {bent, s.refractionBlurring, split.transparent, ior,
                                          s.refractionTraced, s.refractionUsesImage,
                                          s.refractionImage, s.refractionSeamAngle,
                                          LWRT_REFRACTION},
                                         coverage);
            }
            break;
        }
        case varnix::Transmission::Straight:
            coverage = in.incomingCoverage;
            through = in.behind;
            break;
        case varnix::Transmission::Unbent:
            through = traceDirection(s, in, host,
                                     {-v, s.refractionBlurring, split.transparent, in.currentIor,
                                      s.refractionTraced, s.refractionUsesImage,
                                      s.refractionImage, s.refractionSeamAngle, LWRT_REFRACTION},
                                     coverage);
            break;
        }
        x = x + mul(through, tintedWhite(s.colour, s.colorFilter)) * (k * t);
    }
    if (split.reflective > 0) {
        double scratch = 0.0;
        const Vec3 seen = traceDirection(s, in, host,
                                         {mirroredDirection(n, v), s.reflectionBlurring,
                                          split.reflective, in.currentIor, s.reflectionTraced,
                                          s.reflectionUsesImage, s.reflectionImage,
                                          s.reflectionSeamAngle, LWRT_REFLECTION},
                                         scratch);
        x = x + mul(seen, tintedWhite(s.colour, s.colorHighlights)) * (k * s.reflectivity);
    }
    return x;
}

} // namespace refhost::shading
