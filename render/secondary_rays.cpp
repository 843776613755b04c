#include "render/secondary_rays.h"

#include "framework/host/lwimage.h"
#include "framework/host/lwraytrace.h"
#include "framework/host_services.h"
#include "shading_model/ray_spread.h"
#include "shading_model/sample_patterns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnix {
namespace {

// The image's pixel (x, y), wrapped into the image, in linear RGB.
Colour pixel(const LWImageList& images, LWImageID image, int width, int height, long x, long y) {
    const int px = static_cast<int>(((x % width) + width) % width);
    const int py = static_cast<int>(((y % height) + height) % height);
    if (images.hdrRGB) {
        float rgb[3] = {0, 0, 0};
        images.hdrRGB(image, px, py, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }
    unsigned char rgb[3] = {0, 0, 0};
    if (images.RGB) images.RGB(image, px, py, rgb);
    return Colour{static_cast<double>(rgb[0]), static_cast<double>(rgb[1]),
                  static_cast<double>(rgb[2])} *
           (1.0 / 255.0);
}

Colour sphericalLookup(LWImageID image, Vec3 d, double seamAngle) {
    const LWImageList* images = hostServices.imageList;
    if (!images || !images->size) return {};
    int width = 0, height = 0;
    images->size(image, &width, &height);
    if (width <= 0 || height <= 0) return {};
    const double u = d.z == 0.0 ? 0.0 : (std::atan2(d.x, d.z) - seamAngle) / (2.0 * std::numbers::pi);
    const double v = 0.5 - std::asin(std::clamp(d.y, -1.0, 1.0)) / std::numbers::pi;
    const double x = u * width, y = v * height;
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    const double fx = std::floor(x), fy = std::floor(y);
    const long x0 = static_cast<long>(fx), y0 = static_cast<long>(fy);
    const double ax = x - fx, ay = y - fy;
    const Colour top = pixel(*images, image, width, height, x0, y0) * (1.0 - ax) +
                       pixel(*images, image, width, height, x0 + 1, y0) * ax;
    const Colour bottom = pixel(*images, image, width, height, x0, y0 + 1) * (1.0 - ax) +
                          pixel(*images, image, width, height, x0 + 1, y0 + 1) * ax;
    return top * (1.0 - ay) + bottom * ay;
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
                   const Environment& environment, const TraceContext& context, int flags,
                   double& coverage) {
    coverage = 0.0;
    Colour colour = environmentColour(direction, environment, context.scene());
    if (traced) context.traceRay(rayFrom(s, direction, flags), colour, coverage, budget);
    return colour;
}

// The colour seen along `direction`, blurred over a cone when `blurring` is above 0.
Colour traceDirection(const SurfaceSample& s, Vec3 direction, double blurring, int budget,
                      bool traced, const Environment& environment, const TraceContext& context,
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
                             int budget, const TraceContext& context, Compositing& compositing) {
    const double T = s.transparency;
    const double R = s.reflectivity;
    const double wA = s.additiveTransparency * (1.0 - T) * (1.0 - T);
    const double total = wA + T + R;
    compositing.coverage = 0.0;
    if (!std::isfinite(total)) return {};

    const BudgetSplit split = splitBudget(wA, T, R, budget, positionHash(s.position));
    const double drawn = (split.additive > 0 ? wA : 0.0) + (split.transparent > 0 ? T : 0.0) +
                         (split.reflective > 0 ? R : 0.0);
    if (drawn == 0.0) return {};
    const double k = total / drawn;
    const ShadingScene& scene = context.scene();
    const Vec3 N = s.normal;
    const Colour white = Colour::grey(1.0);

    Colour X;
    if (split.additive > 0) X += compositing.behind * ((1.0 - T) * k * s.additiveTransparency);

    if (split.transparent > 0) {
        X *= 1.0 - T;
        // An index of refraction that is not a positive number bends nothing.
        const double ior = std::isfinite(s.ior) && s.ior > 0.0 ? s.ior : currentIor;
        const Environment refractionImage{s.refractionUsesImage != 0, s.refractionImage,
                                          s.refractionSeamAngle};
        const bool traced = s.refractionTraced != 0;
        const bool bends = (s.refractionUsesImage && s.refractionBlurring != 0.0) ||
                           (scene.tracesRefractions() && traced && ior != currentIor);
        const bool straight = !bends && !s.refractionUsesImage &&
                              (!scene.tracesRefractions() || (traced && s.refractionBlurring == 0.0));
        const Colour filter = white + (s.colour - white) * s.colorFilter;
        Colour t;
        if (bends) {
            const double eta = ior / currentIor;
            const double c = std::max(0.0, dot(N, toViewer));
            const double D = eta * eta - 1.0 + c * c;
            if (D < 0.0) { // total internal reflection: the ray mirrors instead
                const Vec3 mirrored = N * (2.0 * c) - toViewer;
                t = environmentColour(mirrored, refractionImage, scene);
                context.traceRay(rayFrom(s, mirrored, LWRT_REFRACTION), t, compositing.coverage,
                                 split.transparent);
            } else {
                const Vec3 refracted = normalize((N * (c - std::sqrt(D)) - toViewer) * (1.0 / eta));
                t = traceDirection(s, refracted, s.refractionBlurring, split.transparent, traced,
                                   refractionImage, context, LWRT_REFRACTION,
                                   compositing.coverage);
            }
        } else if (straight) {
            compositing.coverage = compositing.incomingCoverage;
            t = compositing.behind;
        } else {
            t = traceDirection(s, toViewer * -1.0, s.refractionBlurring, split.transparent, traced,
                               refractionImage, context, LWRT_REFRACTION, compositing.coverage);
        }
        X += t * filter * (k * T);
    }

    if (split.reflective > 0) {
        const Vec3 mirrored = N * (2.0 * dot(N, toViewer)) - toViewer;
        const Environment reflectionImage{s.reflectionUsesImage != 0, s.reflectionImage,
                                          s.reflectionSeamAngle};
        double scratch = 0.0;
        const Colour t = traceDirection(s, mirrored, s.reflectionBlurring, split.reflective,
                                        s.reflectionTraced != 0, reflectionImage, context,
                                        LWRT_REFLECTION, scratch);
        X += t * (white + (s.colour - white) * s.colorHighlights) * (k * R);
    }
    return X;
}

} // namespace varnix
