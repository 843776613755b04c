#include "refhost/shading/light_contribution.h"

#include <algorithm>
#include <cmath>

#include "refhost/shading/shading_math.h"
#include "shading_model/light_model.h"
#include "shading_model/sample_patterns.h"

namespace refhost::shading {

namespace {

constexpr double kTiny = 1e-12;
constexpr double kFar = 1e14;

bool tracesShadows(const LightState& light, const ShadingHost& host) {
    return light.shadowType != ShadowType::Off && host.settings().render.rayTraceShadows;
}

// Colour scale of a point-like light at `p`: falloff times the spot cone's weight; 0 outside the
// cone. `distance` receives the distance to the light (1e14 for distant lights).
double pointLikeWeight(const LightState& light, Vec3 p, double& distance) {
    distance = light.type == LightType::Distant ? kFar : length(light.position - p);
    double w = falloffFactor(light, distance);
    if (light.type == LightType::Spot) {
        const double cone = varnix::spotConeWeight(light.forward, light.position, p,
                                                   light.coneAngle, light.edgeAngle);
        if (cone == 0.0) return 0.0;
        w *= cone;
    }
    return w;
}

Vec3 towardsLight(const LightState& light, Vec3 p) {
    return light.type == LightType::Distant ? -normalize(light.forward)
                                            : normalize(light.position - p);
}

LightColour scaled(const Reflectance& r, Vec3 colour) {
    return {mul(r.diffuse, colour), mul(r.specular, colour)};
}

LightColour pointLike(const SurfaceSample& s, Vec3 view, const LightState& light,
                      const Receiver& receiver, const ShadingHost& host) {
    double d = 0.0;
    const double w = pointLikeWeight(light, s.position, d);
    const Vec3 lc = light.colour * w;
    const Vec3 ls = light.shadowColour * (light.intensity * w);
    if (negligible(lc) && negligible(ls)) return {};
    const Vec3 l = towardsLight(light, s.position);
    const bool shadows = receiver.receivesShadows && tracesShadows(light, host);
    if (shadows && host.hostShadowed({s.position, l, d, receiver.origin})) {
        if (negligible(ls)) return {};
        return scaled(reflectance(s, l, view, light.flags), ls);
    }
    Vec3 lw = lc;
    const Reflectance r = reflectance(s, l, view, light.flags);
    if (std::fabs(luminance(mul(r.diffuse, lw)) + luminance(mul(r.specular, lw))) < kTiny &&
        std::fabs(luminance(mul(r.diffuse, ls)) + luminance(mul(r.specular, ls))) < kTiny)
        return {};
    Vec3 t;
    if (shadows && host.volumeTransmission(light, {s.position, l, d, receiver.origin}, t))
        lw = mul(t, lw) + mul(splat(1.0) - t, ls);
    return scaled(r, lw);
}

LightColour sampled(const SurfaceSample& s, Vec3 view, const LightState& light,
                    const Receiver& receiver, int budget, const ShadingHost& host) {
    const Vec3 lc = light.colour;
    const Vec3 ls = light.shadowColour * light.intensity;
    if (negligible(lc) && negligible(ls)) return {};
    const varnix::LightExtent extent{light.type == LightType::Area, light.position, light.right,
                                     light.up, light.forward};
    const int n = varnix::lightSampleCount(extent, light.quality, budget);
    const double r = varnix::fraction(light.hash + positionHash(s.position));
    const Vec3 axis = normalize(light.forward);
    const bool shadows = receiver.receivesShadows && tracesShadows(light, host);
    LightColour sum;
    for (int i = 0; i < n; ++i) {
        const Vec3 at = lightSamplePoint(extent, i, n, r);
        const double d = length(at - s.position);
        const Vec3 dir = d > 0.0 ? (at - s.position) * (1.0 / d) : Vec3{0.0, 1.0, 0.0};
        const double weight = lightSampleWeight(extent, axis, dir, falloffFactor(light, d));
        if (!(std::fabs(weight) >= kTiny)) continue;
        const Reflectance rf = reflectance(s, dir, view, light.flags);
        const Vec3 di = rf.diffuse * weight, si = rf.specular * weight;
        Vec3 colour = lc;
        if (shadows) {
            if (std::fabs(luminance(di) + luminance(si)) < kTiny) continue;
            const LightRay ray{s.position, dir, d, receiver.origin};
            Vec3 t;
            if (host.hostShadowed(ray)) colour = ls;
            else if (host.volumeTransmission(light, ray, t))
                colour = mul(t, lc) + mul(splat(1.0) - t, ls);
        }
        sum.diffuse = sum.diffuse + mul(di, colour);
        sum.specular = sum.specular + mul(si, colour);
    }
    return {sum.diffuse * (1.0 / n), sum.specular * (1.0 / n)};
}

} // namespace

LightColour lightContribution(const SurfaceSample& s, Vec3 view, const LightState& light,
                              const Receiver& receiver, int budget, const ShadingHost& host) {
    if (receiver.excluded || !light.active) return {};
    if (s.diffuse == 0.0 && s.specularity == 0.0 && s.translucency == 0.0) return {};
    if (light.type == LightType::Area || light.type == LightType::Linear)
        return sampled(s, view, light, receiver, budget, host);
    return pointLike(s, view, light, receiver, host);
}

bool illuminatePoint(const LightState& light, Vec3 position, const RayOrigin& from,
                     const ShadingHost& host, Vec3& colour, Vec3& direction) {
    colour = {};
    direction = -towardsLight(light, position);
    if (!light.active) return false;
    double d = 0.0;
    const double w = pointLikeWeight(light, position, d);
    colour = light.colour * w;
    if (negligible(colour)) {
        colour = {};
        return false;
    }
    if (tracesShadows(light, host) && host.hostShadowed({position, -direction, d, from})) {
        colour = {};
        return false;
    }
    return true;
}

} // namespace refhost::shading
