// The rules of what a shaded point sees through and in its surface: how much additive
// transparency, transparency and reflection weigh, which way a refracted ray goes, and when a
// transparent surface shows what lies straight behind it. Both renderers trace and look up the
// rays their own way.
#pragma once

#include "shading_model/ray_spread.h"
#include "shading_model/reflectance.h"
#include "vecmath/vec3.h"

namespace varnix {

// The weights of the three effects: additive transparency a (1 - T)^2, transparency T,
// reflectivity R, and their total.
struct EffectWeights {
    double additive = 0.0, transparent = 0.0, reflective = 0.0, total = 0.0;
};
EffectWeights effectWeights(double additiveTransparency, double transparency, double reflectivity);

// The factor k = total / (the weights of the effects that drew at least one ray), by which every
// drawn effect is scaled so that the drawn ones stand for all; 0 when none drew.
double drawnEffectScale(const EffectWeights& weights, const BudgetSplit& split);

// A surface's index of refraction where it is a positive number, else the current one (which
// bends nothing).
double effectiveIor(double ior, double currentIor);

// How light passes through a transparent surface: bent by refraction (a refraction image with a
// blur, or traced refraction across a change of index), straight through to what the ray found
// behind (no refraction image, and either refraction not traced in the scene or traced sharp),
// or along the unbent ray, traced or looked up.
enum class Transmission { Bent, Straight, Unbent };
Transmission transmissionOf(bool usesImage, double blurring, bool sceneTracesRefraction,
                            bool traced, double ior, double currentIor);

// The refracted unit direction at a surface of unit normal `normal` seen along the unit
// `toViewer` (back along the ray), for the relative index eta = ior / currentIor; with
// c = max(0, N.V) and D = eta^2 - 1 + c^2 it is normalize((N (c - sqrt D) - V) / eta). Returns
// false for total internal reflection (D < 0) and sets `direction` to the mirrored ray
// N (2c) - V instead.
bool refractedDirection(Vec3 normal, Vec3 toViewer, double eta, Vec3& direction);

// The mirrored direction N (2 N.V) - V of a reflection.
inline Vec3 mirroredDirection(Vec3 normal, Vec3 toViewer) {
    return normal * (2.0 * dot(normal, toViewer)) - toViewer;
}

} // namespace varnix
