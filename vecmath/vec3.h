// 3-vectors in double and single precision: points, directions and (in the reference host's
// shading) colours. Pure maths, standard library only.
//
// Namespace varnix is the project's: the module names these types directly and the reference
// host through its aliases (refhost/motion/vec3.h).
#pragma once

#include <cmath>

namespace varnix {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
    return std::sqrt(dot(a, a));
}

inline Vec3f operator+(Vec3f a, Vec3f b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3f operator-(Vec3f a, Vec3f b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3f operator*(Vec3f a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3f a, Vec3f b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3f cross(Vec3f a, Vec3f b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 widen(Vec3f a) {
    return {a.x, a.y, a.z};
}

// A host record's three doubles as a vector, and back.
inline Vec3 fromArray(const double v[3]) {
    return {v[0], v[1], v[2]};
}
inline void toArray(Vec3 v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The world up direction: what a zero vector normalizes to.
inline constexpr Vec3 upVector{0.0, 1.0, 0.0};
inline constexpr Vec3f upVectorF{0.0f, 1.0f, 0.0f};

// v / |v|; the zero vector, a vector whose squared length underflows to 0, and a vector with a
// NaN or infinite component give (0, 1, 0). A vector whose squared length overflows is scaled
// down first, so that it still gives its unit direction.
Vec3 normalize(Vec3 v);
// The same in single precision throughout.
Vec3f normalize(Vec3f v);

} // namespace varnix
