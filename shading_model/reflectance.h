// How much of one light a surface reflects towards the viewer: the diffuse (and translucent) part
// and the specular highlight, per unit of light colour. One formula for the module's instances
// and the reference host's own surfaces, over any sample that carries the channels it reads; the
// colour type is the sample's (the module's Colour, the host's Vec3).
#pragma once

#include "vecmath/vec3.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <type_traits>

namespace varnix {

// The diffuse falloff of a cosine c under "DiffuseSharpness" s: cos((2θ/π)^(1 + 2.77 s +
// 10.23 s^3) π/2) with θ = acos c; c itself for s = 0.
double sharpenedCosine(double c, double sharpness);

// White moved towards `colour` by `amount`: 1 + (colour - 1) amount, the tint of coloured
// highlights and of a colour filter.
template <class C> C tintedWhite(C colour, double amount) {
    const C white{1.0, 1.0, 1.0};
    return white + (colour - white) * amount;
}

template <class C> struct ReflectanceOf {
    C diffuse{};
    C specular{};
};

// What a light may light: a light can leave out the diffuse part or the highlight.
struct LightEffects {
    bool diffuse = true, specular = true;
};

// The specular exponent of a glossiness: 4 at none, 4096 at full.
inline double specularExponent(double glossiness) { return 4.0 * std::pow(1024.0, glossiness); }

// A surface sample that reflectance can read: a unit world shading normal, a colour with
// component-wise sums and scaling, and the reflectance channels.
template <class S>
concept ReflectingSample = requires(const S& s) {
    { s.normal } -> std::convertible_to<Vec3>;
    {s.colour + s.colour};
    {s.colour - s.colour};
    {s.colour * 1.0};
    { s.transparency } -> std::convertible_to<double>;
    { s.diffuse } -> std::convertible_to<double>;
    { s.translucency } -> std::convertible_to<double>;
    { s.diffuseSharpness } -> std::convertible_to<double>;
    { s.specularity } -> std::convertible_to<double>;
    { s.glossiness } -> std::convertible_to<double>;
    { s.exponent } -> std::convertible_to<double>;
    { s.colorHighlights } -> std::convertible_to<double>;
};

// `toLight` (unit) points from the hit towards the light, `toViewer` (unit) back along the ray.
//  Diffuse (transparency < 1, diffuse lit): c = max(0, L.N) sharpened, times colour * diffuse;
//    translucency the same with -(L.N). A fully transparent surface reflects no diffuse light.
//  Specular (specularity != 0, highlight lit): H = normalize(L + V), c = H.N > 0,
//    k = min(1, c^exponent ((g^2 + 1.5) g^2 + 0.92)), times (1 + (colour - 1) colorHighlights)
//    * specularity.
template <ReflectingSample S>
auto reflectanceOf(const S& s, Vec3 toLight, Vec3 toViewer, LightEffects lit) {
    using C = std::remove_cvref_t<decltype(s.colour)>;
    ReflectanceOf<C> out;
    if (s.transparency < 1.0 && lit.diffuse) {
        const double facing = dot(toLight, s.normal);
        if (s.diffuse != 0.0) {
            const double c = sharpenedCosine(std::max(0.0, facing), s.diffuseSharpness);
            if (c != 0.0) out.diffuse = out.diffuse + s.colour * (c * s.diffuse);
        }
        if (s.translucency != 0.0) {
            const double c = sharpenedCosine(std::max(0.0, -facing), s.diffuseSharpness);
            if (c != 0.0) out.diffuse = out.diffuse + s.colour * (c * s.translucency);
        }
    }
    if (s.specularity != 0.0 && lit.specular) {
        const Vec3 halfway = normalize(toLight + toViewer);
        const double c = dot(halfway, s.normal);
        if (c > 0.0) {
            const double g2 = s.glossiness * s.glossiness;
            const double k = std::min(1.0, std::pow(c, s.exponent) * ((g2 + 1.5) * g2 + 0.92));
            out.specular = tintedWhite(s.colour, s.colorHighlights) * (k * s.specularity);
        }
    }
    return out;
}

} // namespace varnix
