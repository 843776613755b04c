// Colours as the renderer computes them: linear RGB in double precision, with the component-wise
// arithmetic shading needs. Pure maths, no host header.
#pragma once

#include <cmath>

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

// 0.299 R + 0.587 G + 0.114 B.
inline double luminance(Colour c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// The test every "negligible light" decision of shading uses: |luminance| below 1e-12.
inline bool negligible(Colour c) {
    return std::fabs(luminance(c)) < 1e-12;
}

// Negative and non-finite components become 0: what shading hands back can never poison an
// image.
inline Colour finiteNonNegative(Colour c) {
    auto clean = [](double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; };
    return {clean(c.r), clean(c.g), clean(c.b)};
}

} // namespace varnix
