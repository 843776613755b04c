// Small element kinds, rays, hits and query objects shared by the spatial tests.
#pragma once

#include "spatial/affine.h"
#include "spatial/box.h"
#include "spatial/intersectable.h"
#include "spatial/ray_box.h"

#include <cmath>
#include <random>
#include <vector>

namespace varnix::test {

inline Box makeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    Box b;
    b.min[0] = x0;
    b.min[1] = y0;
    b.min[2] = z0;
    b.max[0] = x1;
    b.max[1] = y1;
    b.max[2] = z1;
    return b;
}

// The fields the traversals read, nothing else.
struct TestRay {
    double origin[3];
    double direction[3];
    double inverseDirection[3];
    double farDistance;
};

inline TestRay makeTestRay(double ox, double oy, double oz, double dx, double dy, double dz,
                           double farDistance = 1e14) {
    TestRay r{{ox, oy, oz}, {dx, dy, dz}, {}, farDistance};
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (int a = 0; a < 3; ++a) {
        r.direction[a] /= len;
        r.inverseDirection[a] = r.direction[a] == 0.0 ? 0.0 : 1.0 / r.direction[a];
    }
    return r;
}

struct BoxElement {
    Box box;
    int id;
};

struct BoxHit {
    int id = -1;
    double distance = 0.0;
};

// Elements are boxes; an element is hit where the ray enters its box. Every element step is
// appended to `log` when one is given.
struct BoxKind {
    using Element = BoxElement;
    using Ray = TestRay;
    using Hit = BoxHit;
    using HitList = std::vector<int>;

    std::vector<int>* log = nullptr;
    bool rejectAll = false; // log the steps but accept nothing

    float key(const BoxElement& e, int axis) const { return e.box.min[axis]; }
    Box box(const BoxElement& e) const { return e.box; }
    bool elementNearest(const BoxElement& e, const TestRay& ray, BoxHit& hit) const {
        if (log) log->push_back(e.id);
        if (rejectAll) return false;
        double t;
        if (!rayHitsBox(e.box, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t))
            return false;
        hit.id = e.id;
        hit.distance = t;
        return true;
    }
    bool elementAny(const BoxElement& e, const TestRay& ray) const {
        BoxHit scratch;
        return elementNearest(e, ray, scratch);
    }
    void elementCollect(const BoxElement& e, std::vector<int>& list, const TestRay& ray) const {
        BoxHit scratch;
        if (elementNearest(e, ray, scratch)) list.push_back(e.id);
    }
    double hitDistance(const BoxHit& hit) const { return hit.distance; }
};

// Random boxes in [-size, size]^3 with edges up to `maxEdge`.
inline std::vector<BoxElement> randomBoxes(std::mt19937& rng, int n, float size, float maxEdge) {
    std::uniform_real_distribution<float> pos(-size, size);
    std::uniform_real_distribution<float> edge(0.0f, maxEdge);
    std::vector<BoxElement> out;
    for (int i = 0; i < n; ++i) {
        const float x = pos(rng), y = pos(rng), z = pos(rng);
        out.push_back({makeBox(x, y, z, x + edge(rng), y + edge(rng), z + edge(rng)), i});
    }
    return out;
}

// A hit that keeps its ray so that toWorld can move it like an object hit does.
class TestHit final : public RayHit {
public:
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 1};
    int owner = -1;            // id of the box that was hit
    std::vector<double> exits; // `random` of every instance level left, innermost first

    void toWorld(const InstanceNode& node) override {
        double o[3], d[3], farPoint[3], p[3];
        for (int a = 0; a < 3; ++a)
            p[a] = origin[a] + direction[a] * distance;
        applyPoint(node.toWorld, origin, o);
        applyVector(node.toWorld, direction, d);
        applyPoint(node.toWorld, p, farPoint);
        const double len = length3(d);
        double dist = 0.0;
        for (int a = 0; a < 3; ++a) {
            origin[a] = o[a];
            direction[a] = d[a] / len;
            dist += (farPoint[a] - o[a]) * (farPoint[a] - o[a]);
        }
        distance = std::sqrt(dist);
        exits.push_back(node.random);
    }
};

// A query object that is a solid box: hit where the ray enters it. Remembers the last ray.
class BoxObject final : public Intersectable {
public:
    explicit BoxObject(const Box& b, int id = 0) : id_(id) { box = b; }

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override {
        lastRay = ray;
        ++calls;
        double t;
        if (!rayHitsBox(box, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t))
            return false;
        hit.distance = t;
        if (auto* h = dynamic_cast<TestHit*>(&hit)) {
            for (int a = 0; a < 3; ++a) {
                h->origin[a] = ray.origin[a];
                h->direction[a] = ray.direction[a];
            }
            h->owner = id_;
            h->exits.clear();
        }
        return true;
    }
    bool anyHit(const RayQuery& ray) const override {
        TestHit scratch;
        return nearestHit(ray, scratch);
    }
    void collectHits(HitList& list, const RayQuery& ray) const override {
        auto hit = std::make_unique<TestHit>();
        if (nearestHit(ray, *hit)) list.append(std::move(hit));
    }
    const BoundingSphere* sphere() const override { return &ball; }

    BoundingSphere ball; // none unless a test gives it one
    mutable RayQuery lastRay;
    mutable int calls = 0;

private:
    int id_;
};

// An instance transform that scales uniformly by `scale` about the origin, then translates.
inline InstanceNode scaleTranslate(double scale, double tx, double ty, double tz,
                                   double random = 0) {
    InstanceNode n{};
    const float s = static_cast<float>(scale), inv = static_cast<float>(1.0 / scale);
    const float t[3] = {static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
    for (int r = 0; r < 3; ++r) {
        n.toWorld[4 * r + r] = s;
        n.toWorld[4 * r + 3] = t[r];
        n.toLocal[4 * r + r] = inv;
        n.toLocal[4 * r + 3] = -t[r] * inv;
    }
    n.random = random;
    return n;
}

} // namespace varnix::test
