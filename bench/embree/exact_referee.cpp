#include "bench/embree/exact_referee.h"

#include <cmath>

namespace bench {

namespace {

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Möller-Trumbore in double; edges included. -1 on a miss.
double triangleHit(Vec p0, Vec p1, Vec p2, Vec origin, Vec direction) {
    const Vec e1 = p1 - p0, e2 = p2 - p0;
    const Vec p = cross(direction, e2);
    const double det = dot(e1, p);
    if (det == 0.0) return -1.0;
    const Vec o = origin - p0;
    const double u = dot(o, p) / det;
    if (u < 0.0 || u > 1.0) return -1.0;
    const Vec q = cross(o, e1);
    const double v = dot(direction, q) / det;
    if (v < 0.0 || u + v > 1.0) return -1.0;
    const double t = dot(e2, q) / det;
    return t >= 0.0 ? t : -1.0;
}

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}

double clamp(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Distance between the segment a..b and the ray segment origin + t direction, 0 <= t <= far
// (direction of unit length): closest points of the two lines, clamped to the segments, refined
// once against each clamp.
double segmentRayDistance(Vec a, Vec b, Vec origin, Vec direction, double far) {
    const Vec e = b - a;
    const double c = dot(e, e);
    const Vec w = origin - a;
    const double bd = dot(direction, e), d = dot(direction, w), f = dot(e, w);
    const double denom = c - bd * bd;
    double s = denom > 1e-300 ? clamp((f - bd * d) / denom, 0.0, 1.0) : 0.0;
    const double t = clamp(s * bd - d, 0.0, far);
    if (c > 0.0) s = clamp(dot(origin + direction * t - a, e) / c, 0.0, 1.0);
    const Vec gap = origin + direction * t - (a + e * s);
    return std::sqrt(dot(gap, gap));
}

Vec worldPoint(const InstancedScene& scene, std::size_t instance, std::int32_t point) {
    const float* m = scene.nodes[instance].toWorld;
    const float* p = scene.mesh.points[static_cast<std::size_t>(point)].position;
    double w[3];
    for (int a = 0; a < 3; ++a)
        w[a] = double(m[4 * a]) * p[0] + double(m[4 * a + 1]) * p[1] + double(m[4 * a + 2]) * p[2] +
               double(m[4 * a + 3]);
    return Vec{w[0], w[1], w[2]};
}

} // namespace

double distanceToNearestEdge(const InstancedScene& scene, std::size_t instance,
                             const BenchRay& ray) {
    const Vec origin{ray.origin[0], ray.origin[1], ray.origin[2]};
    const Vec direction{ray.direction[0], ray.direction[1], ray.direction[2]};
    double best = 1e300;
    for (const auto& corners : scene.mesh.corners) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vec a = worldPoint(scene, instance, corners[i]);
            const Vec b = worldPoint(scene, instance, corners[(i + 1) % corners.size()]);
            const double d = segmentRayDistance(a, b, origin, direction, ray.farDistance);
            if (d < best) best = d;
        }
    }
    return best;
}

double exactNearestOnInstance(const InstancedScene& scene, std::size_t instance,
                              const BenchRay& ray) {
    auto toWorld = [&](std::int32_t point) { return worldPoint(scene, instance, point); };
    const Vec origin{ray.origin[0], ray.origin[1], ray.origin[2]};
    const Vec direction{ray.direction[0], ray.direction[1], ray.direction[2]};
    double best = -1.0;
    for (const auto& corners : scene.mesh.corners) {
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            const double t = triangleHit(toWorld(corners[0]), toWorld(corners[i]),
                                         toWorld(corners[i + 1]), origin, direction);
            if (t >= 0.0 && t <= ray.farDistance && (best < 0.0 || t < best)) best = t;
        }
    }
    return best;
}

} // namespace bench
