// Colours as the renderer computes them: linear RGB in double precision, with the component-wise
// arithmetic shading needs. Pure maths, no host header.
#pragma once

#include "vecmath/vec3.h"

#include <cmath>
#include <concepts>

namespace varnix {

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;

    static Colour grey(double v) { return {v, v, v}; }
    static Colour from(const double c[3]) { return {c[0], c[1], c[2]}; }
    void store(double c[3]) const {
        c[0] = r;
        c[1] = g;
        c[2] = b;
    }
    Colour& operator+=(Colour o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    Colour& operator*=(double s) {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
};

inline Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Colour operator-(Colour a, Colour b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Colour operator*(Colour a, double s) {
    return {a.r * s, a.g * s, a.b * s};
}
// Component-wise product: light filtered by a surface, a tint.
inline Colour operator*(Colour a, Colour b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}

// A linear colour: the renderer's Colour, or a Vec3 holding red, green and blue in x, y and z as
// the reference host's shading keeps them. The rules below hold for both alike.
template <class C>
concept LinearColour = std::same_as<C, Colour> || std::same_as<C, Vec3>;

// 0.299 R + 0.587 G + 0.114 B.
template <LinearColour C> double luminance(const C& c) {
    const auto& [red, green, blue] = c;
    return 0.299 * red + 0.587 * green + 0.114 * blue;
}

// The test every "negligible light" decision of shading uses: |luminance| below 1e-12.
template <LinearColour C> bool negligible(const C& c) {
    return std::fabs(luminance(c)) < 1e-12;
}

// Negative and non-finite components become 0: what shading hands back can never poison an
// image.
template <LinearColour C> C finiteNonNegative(const C& c) {
    const auto clean = [](double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; };
    const auto& [red, green, blue] = c;
    return C{clean(red), clean(green), clean(blue)};
}

} // namespace varnix
