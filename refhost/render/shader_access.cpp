#include "refhost/render/shader_access.h"

#include <cmath>
#include <cstring>

#include "refhost/shading/shading_math.h"

namespace refhost::render {

namespace {

void take(double& out, double v) {
    if (std::isfinite(v)) out = v;
}

} // namespace

void fillShaderAccess(const shading::SurfaceSample& s, const LWMicropol& mp,
                      const RayFunctions& functions, int rayFlags, int bounces,
                      LWShaderAccess& a) {
    std::memset(&a, 0, sizeof a);
    std::memcpy(a.oPos, mp.oPos, sizeof a.oPos);
    std::memcpy(a.wPos, mp.wPos, sizeof a.wPos);
    std::memcpy(a.gNorm, mp.gNorm, sizeof a.gNorm);
    std::memcpy(a.raySource, mp.raySource, sizeof a.raySource);
    std::memcpy(a.oXfrm, mp.oXfrm, sizeof a.oXfrm);
    std::memcpy(a.wXfrm, mp.wXfrm, sizeof a.wXfrm);
    std::memcpy(a.verts, mp.verts, sizeof a.verts);
    std::memcpy(a.weights, mp.weights, sizeof a.weights);
    std::memcpy(a.vertsWPos, mp.vertsWPos, sizeof a.vertsWPos);
    std::memcpy(a.ray, mp.ray, sizeof a.ray);
    a.spotSize = mp.spotSize;
    a.rayLength = mp.rayLength;
    a.cosine = mp.cosine;
    a.objID = mp.objID;
    a.surface = mp.srfID;
    a.polygon = mp.polygon;
    a.polNum = s.polygon;
    shading::store(s.normal, a.wNorm);
    shading::store(s.colour, a.color);
    a.luminous = s.luminosity;
    a.diffuse = s.diffuse;
    a.specular = s.specularity;
    a.mirror = s.reflectivity;
    a.transparency = s.transparency;
    a.eta = s.ior;
    a.roughness = 1.0 / s.exponent;
    a.translucency = s.translucency;
    a.colorHL = s.colorHighlights;
    a.colorFilter = s.colorFilter;
    a.reflectionBlur = s.reflectionBlurring;
    a.refractionBlur = s.refractionBlurring;
    functions.copyTo(a);
    a.flags = rayFlags;
    a.bounces = bounces;
}

void readShaderAccess(const LWShaderAccess& a, shading::SurfaceSample& s) {
    const Vec3 normal = varnix::fromArray(a.wNorm);
    if (shading::isFinite(normal)) s.normal = normalize(normal);
    const Vec3 colour = varnix::fromArray(a.color);
    if (shading::isFinite(colour)) s.colour = colour;
    take(s.luminosity, a.luminous);
    take(s.diffuse, a.diffuse);
    take(s.specularity, a.specular);
    take(s.reflectivity, a.mirror);
    take(s.transparency, a.transparency);
    take(s.ior, a.eta);
    take(s.translucency, a.translucency);
    take(s.colorHighlights, a.colorHL);
    take(s.colorFilter, a.colorFilter);
    take(s.reflectionBlurring, a.reflectionBlur);
    take(s.refractionBlurring, a.refractionBlur);
    if (std::isfinite(a.roughness) && a.roughness > 0.0 && a.roughness != 1.0 / s.exponent) {
        s.exponent = 1.0 / a.roughness;
        s.glossiness = std::log(s.exponent / 4.0) / std::log(1024.0);
    }
}

void applyShaders(const std::vector<Instance*>& shaders, const LWMicropol& mp,
                  const RayFunctions& functions, int rayFlags, int bounces,
                  shading::SurfaceSample& s) {
    if (shaders.empty()) return;
    LWShaderAccess access;
    for (Instance* shader : shaders) {
        fillShaderAccess(s, mp, functions, rayFlags, bounces, access);
        shader->evaluateShader(&access);
        readShaderAccess(access, s);
    }
}

} // namespace refhost::render
