#include "refhost/shading/secondary_rays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/host/lwraytrace.h"
#include "refhost/scene/backdrop_color.h"
#include "refhost/shading/shading_math.h"
#include "refhost/textures/texture_image.h"
#include "shading_model/ray_spread.h"
#include "shading_model/sample_patterns.h"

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

// The image's pixel (x, y), wrapped into the image, as the image list's hdrRGB answers it.
Vec3 wrappedPixel(const TextureImage& image, long x, long y) {
    const long w = image.width(), h = image.height();
    const auto p = image.pixel(static_cast<int>(((x % w) + w) % w), static_cast<int>(((y % h) + h) % h));
    return {p[0], p[1], p[2]};
}

Vec3 environmentColour(Vec3 direction, bool usesImage, const TextureImage* image,
                       double seamAngle, const ShadingHost& host) {
    if (!usesImage) return backdropColor(host.settings().backdrop, direction);
    if (!image || image->width() <= 0 || image->height() <= 0) return {};
    // A spherical map: longitude from the seam angle around Y, latitude from the pole, sampled
    // bilinearly with wrap-around.
    const Vec3 d = direction;
    const double u = d.z == 0.0 ? 0.0 : (std::atan2(d.x, d.z) - seamAngle) / (2.0 * std::numbers::pi);
    const double v = 0.5 - std::asin(std::clamp(d.y, -1.0, 1.0)) / std::numbers::pi;
    const double x = u * image->width(), y = v * image->height();
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    const double fx = std::floor(x), fy = std::floor(y);
    const long x0 = static_cast<long>(fx), y0 = static_cast<long>(fy);
    const double ax = x - fx, ay = y - fy;
    const Vec3 top = wrappedPixel(*image, x0, y0) * (1.0 - ax) + wrappedPixel(*image, x0 + 1, y0) * ax;
    const Vec3 bottom =
        wrappedPixel(*image, x0, y0 + 1) * (1.0 - ax) + wrappedPixel(*image, x0 + 1, y0 + 1) * ax;
    return top * (1.0 - ay) + bottom * ay;
}

Vec3 secondaryContribution(const SurfaceSample& s, const ShadeInputs& in, const ShadingHost& host,
                           double& coverage) {
    const double t = s.transparency, r = s.reflectivity;
    const double wA = s.additiveTransparency * (1.0 - t) * (1.0 - t);
    const double total = wA + t + r;
    coverage = 0.0;

    if (!std::isfinite(total)) return {};

    // Share the budget among the effects by hashed draws.
    const varnix::BudgetSplit split =
        varnix::splitBudget(wA, t, r, in.budget, positionHash(s.position));
    const int cA = split.additive, cT = split.transparent, cR = split.reflective;
    const double shares = (cA > 0 ? wA : 0.0) + (cT > 0 ? t : 0.0) + (cR > 0 ? r : 0.0);
    if (shares == 0.0) return {};
    const double k = total / shares;
    Vec3 x;
    const RenderOptions& options = host.settings().render;
    const Vec3 n = s.normal, v = in.view;

    if (cA > 0) x = x + in.behind * ((1.0 - t) * k * s.additiveTransparency);
    if (cT > 0) {
        x = x * (1.0 - t);
        // An index of refraction that is not a positive number bends nothing.
        const double ior = std::isfinite(s.ior) && s.ior > 0.0 ? s.ior : in.currentIor;
        const bool bending =
            (s.refractionUsesImage && s.refractionBlurring != 0.0) ||
            (options.rayTraceRefraction && s.refractionTraced && ior != in.currentIor);
        Vec3 through;
        if (bending) {
            const double eta = ior / in.currentIor;
            const double c = std::max(0.0, dot(n, v));
            const double disc = eta * eta - 1.0 + c * c;
            if (disc < 0.0) {
                // Total internal reflection: the ray mirrors instead, and what it brings back is
                // filtered and weighted like any transmitted light, so that glass seen at a
                // grazing angle is not brighter than the light it passes on.
                const Vec3 mirror = n * (2.0 * c) - v;
                through = environmentColour(mirror, s.refractionUsesImage, s.refractionImage,
                                            s.refractionSeamAngle, host);
                host.traceRay(requestFor(s, in, mirror, cT, LWRT_REFRACTION), through, coverage);
            } else {
                const Vec3 bent = (n * (c - std::sqrt(disc)) - v) * (1.0 / eta);
                through = traceDirection(s, in, host,
                                         {bent, s.refractionBlurring, cT, ior,
                                          s.refractionTraced, s.refractionUsesImage,
                                          s.refractionImage, s.refractionSeamAngle,
                                          LWRT_REFRACTION},
                                         coverage);
            }
        } else if (!s.refractionUsesImage &&
                   (!options.rayTraceRefraction ||
                    (s.refractionTraced && s.refractionBlurring == 0.0))) {
            coverage = in.incomingCoverage;
            through = in.behind;
        } else {
            through = traceDirection(s, in, host,
                                     {-v, s.refractionBlurring, cT, in.currentIor,
                                      s.refractionTraced, s.refractionUsesImage,
                                      s.refractionImage, s.refractionSeamAngle, LWRT_REFRACTION},
                                     coverage);
        }
        x = x + mul(through, splat(1.0) + (s.colour - splat(1.0)) * s.colorFilter) * (k * t);
    }
    if (cR > 0) {
        const Vec3 mirror = n * (2.0 * dot(n, v)) - v;
        double scratch = 0.0;
        const Vec3 seen = traceDirection(s, in, host,
                                         {mirror, s.reflectionBlurring, cR, in.currentIor,
                                          s.reflectionTraced, s.reflectionUsesImage,
                                          s.reflectionImage, s.reflectionSeamAngle,
                                          LWRT_REFLECTION},
                                         scratch);
        x = x + mul(seen, splat(1.0) + (s.colour - splat(1.0)) * s.colorHighlights) * (k * r);
    }
    return x;
}

} // namespace refhost::shading
