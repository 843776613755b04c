#include "bench/embree/instanced_scene.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace bench {

namespace {

// SplitMix64: a portable stream of 64-bit values, so scenes agree across standard libraries.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

void unitDirection(Random& r, double d[3]) {
    const double z = r.range(-1.0, 1.0);
    const double phi = r.range(0.0, 2.0 * std::numbers::pi);
    const double s = std::sqrt(1.0 - z * z);
    d[0] = s * std::cos(phi), d[1] = s * std::sin(phi), d[2] = z;
}

// Ry(h) * Rx(p) * Rz(b) * uniform scale, then the translation; the inverse from the same values.
varnix::InstanceNode makeNode(double h, double p, double b, double scale, const double t[3]) {
    const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p),
                 cb = std::cos(b), sb = std::sin(b);
    const double ry[3][3] = {{ch, 0, sh}, {0, 1, 0}, {-sh, 0, ch}};
    const double rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double rz[3][3] = {{cb, -sb, 0}, {sb, cb, 0}, {0, 0, 1}};
    double a[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                a[i][j] += ry[i][k] * rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * rz[k][j];
    varnix::InstanceNode node{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            node.toWorld[4 * i + j] = static_cast<float>(r[i][j] * scale);
            node.toLocal[4 * i + j] = static_cast<float>(r[j][i] / scale); // R^T / s
        }
        node.toWorld[4 * i + 3] = static_cast<float>(t[i]);
    }
    for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k)
            s += r[k][i] / scale * t[k];
        node.toLocal[4 * i + 3] = static_cast<float>(-s);
    }
    node.random = 0.0;
    return node;
}

// The nearest float to `v`, as a double. Through a volatile float, which no optimisation may skip:
// GCC 12's vectoriser dropped the plain conversion of direction y and z at -O3 (and of every
// component with -march=native), so the two tracers were given different rays.
double floatValue(double v) {
    const volatile float f = static_cast<float>(v);
    return f;
}

// The ray from origin o and direction d with every component rounded to the nearest float: both
// tracers take the same ray, and Embree reads floats.
BenchRay floatRay(const double o[3], const double d[3], double farDistance) {
    BenchRay r{};
    for (int a = 0; a < 3; ++a) {
        r.origin[a] = floatValue(o[a]);
        r.direction[a] = floatValue(d[a]);
    }
    r.farDistance = farDistance;
    return r;
}

// A finite double is a float value when its mantissa has no bits beyond a float's 24 and its
// exponent is within a float's normal range (the rays' components are never subnormal), or it is 0.
bool isFloatValue(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if ((bits << 1) == 0) return true; // +0 or -0
    const auto exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const std::uint64_t beyondFloat = (std::uint64_t{1} << 29) - 1;
    return exponent >= -126 && exponent <= 127 && (bits & beyondFloat) == 0;
}

} // namespace

varnix::MeshArrays sphereMesh(int segments, int rings) {
    varnix::MeshArrays mesh;
    auto addPoint = [&](double x, double y, double z) {
        varnix::PointRecord p{};
        p.position[0] = p.basePosition[0] = static_cast<float>(x);
        p.position[1] = p.basePosition[1] = static_cast<float>(y);
        p.position[2] = p.basePosition[2] = static_cast<float>(z);
        p.id = reinterpret_cast<LWPntID>(static_cast<std::uintptr_t>(mesh.points.size() + 1));
        mesh.points.push_back(p);
        return static_cast<std::int32_t>(mesh.points.size() - 1);
    };
    const std::int32_t top = addPoint(0, 1, 0);
    for (int r = 1; r < rings; ++r) {
        const double theta = std::numbers::pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * std::numbers::pi * s / segments;
            addPoint(std::sin(theta) * std::cos(phi), std::cos(theta),
                     std::sin(theta) * std::sin(phi));
        }
    }
    const std::int32_t bottom = addPoint(0, -1, 0);
    auto ring = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    auto addPolygon = [&](std::vector<std::int32_t> corners) {
        mesh.corners.push_back(std::move(corners));
        mesh.polygonIds.push_back(
            reinterpret_cast<LWPolID>(static_cast<std::uintptr_t>(mesh.corners.size())));
        mesh.surfaces.push_back(nullptr);
    };
    for (int s = 0; s < segments; ++s)
        addPolygon({top, ring(1, s + 1), ring(1, s)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
            addPolygon({ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s)});
    for (int s = 0; s < segments; ++s)
        addPolygon({bottom, ring(rings - 1, s), ring(rings - 1, s + 1)});
    return mesh;
}

InstancedScene makeInstancedScene(std::int64_t count, std::uint64_t seed, SceneMesh mesh) {
    InstancedScene scene;
    scene.mesh = sphereMesh(48, 32); // 48 * 30 quads + 96 triangles = 1,536 polygons
    if (mesh == SceneMesh::Rod) {
        // Squeezing along x and z keeps every polygon planar.
        for (varnix::PointRecord& p : scene.mesh.points) {
            for (const int a : {0, 2})
                p.position[a] = p.basePosition[a] = 0.25f * p.position[a];
        }
    }
    // About one instance per 4^3 units of volume at every count.
    scene.extent = 2.0 * std::cbrt(static_cast<double>(count));
    Random random(seed);
    scene.nodes.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const double t[3] = {random.range(-scene.extent, scene.extent),
                             random.range(-scene.extent, scene.extent),
                             random.range(-scene.extent, scene.extent)};
        const double h = random.range(0, 2 * std::numbers::pi);
        const double p = random.range(0, 2 * std::numbers::pi);
        const double b = random.range(0, 2 * std::numbers::pi);
        const double s = random.range(0.5, 1.5);
        scene.nodes.push_back(makeNode(h, p, b, s, t));
    }
    return scene;
}

std::vector<BenchRay> cameraRays(const InstancedScene& scene, int width, int height) {
    std::vector<BenchRay> rays;
    rays.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const double eyeZ = -3.0 * scene.extent;
    const double halfWidth = std::tan(0.5 * 40.0 * std::numbers::pi / 180.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double eye[3] = {0.0, 0.0, eyeZ};
            double d[3] = {halfWidth * ((x + 0.5) / width * 2.0 - 1.0),
                           halfWidth * ((y + 0.5) / height * 2.0 - 1.0), 1.0};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& c : d)
                c /= len;
            rays.push_back(floatRay(eye, d, 1e14));
        }
    }
    return rays;
}

std::vector<BenchRay> randomRays(const InstancedScene& scene, std::int64_t count,
                                 double farDistance, std::uint64_t seed) {
    Random random(seed);
    std::vector<BenchRay> rays(static_cast<std::size_t>(count));
    for (BenchRay& r : rays) {
        double o[3], d[3];
        for (double& c : o)
            c = random.range(-scene.extent, scene.extent);
        unitDirection(random, d);
        r = floatRay(o, d, farDistance);
    }
    return rays;
}

bool allFloatValues(const std::vector<BenchRay>& rays) {
    for (const BenchRay& r : rays)
        for (int a = 0; a < 3; ++a)
            if (!isFloatValue(r.origin[a]) || !isFloatValue(r.direction[a])) return false;
    return true;
}

} // namespace bench
