#include "render/secondary_rays.h"

#include "framework/host/lwimage.h"
#include "framework/host/lwraytrace.h"
#include "framework/host_services.h"
#include "shading_model/environment_map.h"
#include "shading_model/ray_spread.h"
#include "shading_model/sample_patterns.h"
#include "shading_model/secondary_effects.h"

#include <algorithm>
#include <cmath>

namespace varnix {
namespace {

// The image's pixel (x, y), in linear RGB.
Colour pixel(const LWImageList& images, LWImageID image, int x, int y) {
    if (images.hdrRGB) {
        float rgb[3] = {0, 0, 0};
        images.hdrRGB(image, x, y, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }
    unsigned char rgb[3] = {0, 0, 0};
    if (images.RGB) images.RGB(image, x, y, rgb);
    return Colour{static_cast<double>(rgb[0]), static_cast<double>(rgb[1]),
                  static_cast<double>(rgb[2])} *
           (1.0 / 255.0);
}

Colour sphericalLookup(LWImageID image, Vec3 d, double seamAngle) {
    const LWImageList* images = hostServices.imageList;
    if (!images || !images->size) return {};
    int width = 0, height = 0;
    images->size(image, &width, &height);
    return sphericalLookup<Colour>(d, seamAngle, width, height, [&](int x, int y) {
        return pixel(*images, image, x, y);
    });
}

// A secondary ray from the sample along `direction`, carrying the sample's path and footprint.
TracedRay rayFrom(const SurfaceSample& s, Vec3 direction, int flags) {
    TracedRay ray;
    ray.origin = s.position;
    ray.direction = direction;
    ray.pathDistance = s.distance + s.extraDistance;
    ray.spotSize = s.spotSize;
    ray.spotSlope = s.spotSlope;
    ray.flags = flags;
    return ray;
}

// One direction's colour and coverage (step 2 of a blur-free lookup).
Colour lookOrTrace(const SurfaceSample& s, Vec3 direction, int budget, bool traced,
                   const Environment& environment, const ModuleTracer& context, int flags,
                   double& coverage) {
    coverage = 0.0;
    Colour colour = environmentColour(direction, environment, context.scene());
    if (traced) context.traceRay(rayFrom(s, direction, flags), colour, coverage, budget);
    return colour;
}

// The colour seen along `direction`, blurred over a cone when `blurring` is above 0.
Colour traceDirection(const SurfaceSample& s, Vec3 direction, double blurring, int budget,
                      bool traced, const Environment& environment, const ModuleTracer& context,
                      int flags, double& coverage) {
    coverage = 0.0;
    if (!blurs(blurring))
        return lookOrTrace(s, direction, budget, traced, environment, context, flags, coverage);

    const BlurCone cone = blurCone(direction, blurring, budget, positionHash(s.position));
    Colour sum;
    double coverageSum = 0.0;
    for (int j = 0; j < cone.rays; ++j) {
        double sampleCoverage = 0.0;
        sum += lookOrTrace(s, coneDirection(cone, j), cone.raysEach, traced, environment, context,
                           flags, sampleCoverage);
        coverageSum += sampleCoverage;
    }
    coverage = coverageSum / cone.rays;
    return sum * (1.0 / cone.rays);
}

} // namespace

Colour environmentColour(Vec3 direction, const Environment& environment,
                         const ShadingScene& scene) {
    if (!environment.usesImage) return scene.backdrop(direction);
    if (!environment.image) return {};
    return sphericalLookup(environment.image, direction, environment.seamAngle);
}

Colour secondaryContribution(const SurfaceSample& s, Vec3 toViewer, double currentIor,
                             int budget, const ModuleTracer& context, Compositing& compositing) {
    const EffectWeights w = effectWeights(s.additiveTransparency, s.transparency, s.reflectivity);
    compositing.coverage = 0.0;
    if (!std::isfinite(w.total)) return {};

    const BudgetSplit split =
        splitBudget(w.additive, w.transparent, w.reflective, budget, positionHash(s.position));
    const double k = drawnEffectScale(w, split);
    if (k == 0.0) return {};
    const double T = s.transparency;
    const ShadingScene& scene = context.scene();
    const Vec3 N = s.normal;

    Colour X;
    if (split.additive > 0) X += compositing.behind * ((1.0 - T) * k * s.additiveTransparency);

    if (split.transparent > 0) {
        X *= 1.0 - T;
        const double ior = effectiveIor(s.ior, currentIor);
        const Environment refractionImage{s.refractionUsesImage != 0, s.refractionImage,
                                          s.refractionSeamAngle};
        const bool traced = s.refractionTraced != 0;
        Colour t;
        switch (transmissionOf(s.refractionUsesImage != 0, s.refractionBlurring,
                               scene.tracesRefractions(), traced, ior, currentIor)) {
        case Transmission::Bent: {
            Vec3 direction;
            if (!refractedDirection(N, toViewer, ior / currentIor, direction)) {
                // Total internal reflection: the ray mirrors instead.
                t = environmentColour(direction, refractionImage, scene);
                context.traceRay(rayFrom(s, direction, LWRT_REFRACTION), t, compositing.coverage,
                                 split.transparent);
            } else {
                t = traceDirection(s, direction, s.refractionBlurring, split.transparent, traced,
                                   refractionImage, context, LWRT_REFRACTION,
                                   compositing.coverage);
            }
            break;
        }
        case Transmission::Straight:
            compositing.coverage = compositing.incomingCoverage;
            t = compositing.behind;
            break;
        case Transmission::Unbent:
            t = traceDirection(s, toViewer * -1.0, s.refractionBlurring, split.transparent, traced,
                               refractionImage, context, LWRT_REFRACTION, compositing.coverage);
            break;
        }
        X += t * tintedWhite(s.colour, s.colorFilter) * (k * T);
    }

    if (split.reflective > 0) {
        const Environment reflectionImage{s.reflectionUsesImage != 0, s.reflectionImage,
                                          s.reflectionSeamAngle};
        double scratch = 0.0;
        const Colour t = traceDirection(s, mirroredDirection(N, toViewer), s.reflectionBlurring,
                                        split.reflective, s.reflectionTraced != 0,
                                        reflectionImage, context, LWRT_REFLECTION, scratch);
        X += t * tintedWhite(s.colour, s.colorHighlights) * (k * s.reflectivity);
    }
    return X;
}

} // namespace varnix
