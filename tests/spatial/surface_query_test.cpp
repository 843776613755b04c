// The surface query against brute force: every instance of every cell of triangles, quads,
// n-gons and a bent quad, made one by one as RenderInstances and asked the same ray; nearest
// distance, any hit and the collected hits must agree ray by ray. Also the path ids of a hit, the
// order in which cells are visited, and a path without room for the query's ids.
#include "spatial/surface_query.h"

#include "distribution/surface_emitter_mesh.h"
#include "spatial/geometry_groups.h"
#include "spatial/render_instance.h"
#include "spatial/rtree_object_intersect.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/spatial/geometry_fixture.h"
#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace varnix {
namespace {

using test::Corner3;

LWPolID polygonHandle(std::uintptr_t n) {
    return reinterpret_cast<LWPolID>(n);
}

// Polygons given by their corners, handles 1, 2, ...
SurfaceEmitterMesh emitterOf(const std::vector<std::vector<Vec3f>>& polygons) {
    SurfaceEmitterMesh mesh;
    mesh.cornerStart.push_back(0);
    for (const auto& corners : polygons) {
        mesh.corners.insert(mesh.corners.end(), corners.begin(), corners.end());
        mesh.cornerStart.push_back(static_cast<std::uint32_t>(mesh.corners.size()));
        mesh.polygons.push_back(polygonHandle(mesh.polygons.size() + 1));
    }
    return mesh;
}

// A cube of half size `h` centred at `c`, double-sided: the representative every instance shows.
std::unique_ptr<ObjectGeometry> cubeGeometry(float h, Corner3 c) {
    std::vector<Corner3> points;
    for (int k = 0; k < 8; ++k)
        points.push_back({c.x + ((k & 1) ? h : -h), c.y + ((k & 2) ? h : -h),
                          c.z + ((k & 4) ? h : -h)});
    const std::vector<std::vector<std::int32_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                          {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return test::makeGeometry(points, faces, SurfaceShape{0.0, true});
}

// The four shapes: a tilted triangle, a rotated square, a pentagon and a quad bent out of its
// plane, apart from each other.
SurfaceEmitterMesh mixedEmitter() {
    std::vector<Vec3f> pentagon;
    for (int k = 0; k < 5; ++k) {
        const float a = 1.2566371f * static_cast<float>(k);
        pentagon.push_back({3.0f + std::cos(a), 0.5f * std::sin(a), -2.0f + std::sin(a)});
    }
    return emitterOf({
        {{-3, 0, -1}, {-1, 0.5f, -1.5f}, {-2, 1, 0.5f}},
        {{0.3f, 0, 0}, {1.7f, 0.2f, -0.3f}, {1.4f, 1.5f, 0.1f}, {0, 1.3f, 0.4f}},
        pentagon,
        {{-1, -2, 2}, {1, -2, 2}, {1, -1, 3.5f}, {-1, -2.6f, 3}},
    });
}

// What brute force finds: every instance asked the same ray, one by one.
struct Answer {
    double nearest = -1.0;
    bool any = false;
    // Per hit: the instance's position (from the hit's accumulated transform), the polygon of
    // the representative that was hit, and the distance.
    std::vector<std::tuple<float, float, float, const PolygonRecord*, double>> collected;
};

std::tuple<float, float, float, const PolygonRecord*, double> keyOf(const RayHit& hit) {
    const auto& h = dynamic_cast<const RTreeObjectIntersect&>(hit);
    return {h.transform.toWorld[3], h.transform.toWorld[7], h.transform.toWorld[11], h.polygon,
            h.distance};
}

Answer sorted(Answer a) {
    std::sort(a.collected.begin(), a.collected.end());
    return a;
}

Answer bruteForce(const SurfaceEmitterMesh& mesh, const Intersectable& group,
                  const RayQuery& ray) {
    Answer a;
    HitList list;
    forEachSurfaceInstance(mesh, [&](std::size_t k, int, const SurfaceCell&,
                                     const InstanceNode& node) {
        const RenderInstance instance(reinterpret_cast<PathId>(mesh.polygons[k]), &group, node);
        RTreeObjectIntersect hit;
        if (instance.nearestHit(ray, hit) && (a.nearest < 0.0 || hit.distance < a.nearest))
            a.nearest = hit.distance;
        a.any = a.any || instance.anyHit(ray);
        instance.collectHits(list, ray);
    });
    for (std::size_t i = 0; i < list.size(); ++i)
        a.collected.push_back(keyOf(list[i]));
    return sorted(a);
}

Answer query(const SurfaceQuery& q, const RayQuery& ray) {
    Answer a;
    RTreeObjectIntersect hit;
    if (q.nearestHit(ray, hit)) a.nearest = hit.distance;
    a.any = q.anyHit(ray);
    HitList list;
    q.collectHits(list, ray);
    for (std::size_t i = 0; i < list.size(); ++i)
        a.collected.push_back(keyOf(list[i]));
    return sorted(a);
}

struct SurfaceFixture {
    test::FakeObjectHost host;
    std::unique_ptr<ObjectGeometry> geometry;
    GroupQueries groups;
    std::unique_ptr<SurfaceQuery> surface;
    int instancer = 0; // stands for the instancer object

    SurfaceFixture(const SurfaceEmitterMesh& mesh, float halfSize, Corner3 offset) {
        geometry = cubeGeometry(halfSize, offset);
        groups = buildGroupQueries(*geometry, [](LWSurfaceID) { return GeometryGroup::Opaque; },
                                   host);
        surface = std::make_unique<SurfaceQuery>(std::make_shared<SurfaceEmitterMesh>(mesh),
                                                 groups[0].get(), groups[0]->box, &instancer,
                                                 host);
    }
};

RayQuery rayBetween(const Vec3f& from, const Vec3f& to) {
    double d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& v : d)
        v /= len;
    const double o[3] = {from.x, from.y, from.z};
    return makeRay(o, d);
}

TEST(SurfaceQueryTest, AgreesWithBruteForceOverEveryInstance) {
    const SurfaceEmitterMesh mesh = mixedEmitter();
    // Instance centres, to aim a share of the rays at.
    std::vector<Vec3f> centres;
    forEachSurfaceInstance(mesh, [&](std::size_t, int, const SurfaceCell&, const InstanceNode& n) {
        centres.push_back({n.toWorld[3], n.toWorld[7], n.toWorld[11]});
    });
    ASSERT_EQ(centres.size(), 192u + 256u + 320u + 256u);

    struct Case {
        const char* name;
        float halfSize;
        Corner3 offset;
    };
    const Case cases[] = {
        {"small, apart", 0.03f, {0, 0, 0}},
        {"large, overlapping its neighbours", 0.4f, {0.1f, -0.2f, 0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceFixture f(mesh, c.halfSize, c.offset);
        std::mt19937 rng(15);
        std::uniform_real_distribution<float> around(-6.0f, 6.0f);
        std::uniform_int_distribution<std::size_t> pick(0, centres.size() - 1);
        int hits = 0;
        for (int r = 0; r < 150; ++r) {
            const Vec3f from{around(rng), around(rng), around(rng)};
            Vec3f to = centres[pick(rng)];
            if (r % 3 == 0) to = {around(rng) * 0.5f, around(rng) * 0.3f, around(rng) * 0.5f};
            const RayQuery ray = rayBetween(from, to);
            const Answer expected = bruteForce(mesh, *f.groups[0], ray);
            const Answer actual = query(*f.surface, ray);
            ASSERT_EQ(actual.nearest, expected.nearest) << "ray " << r;
            ASSERT_EQ(actual.any, expected.any) << "ray " << r;
            ASSERT_EQ(actual.collected, expected.collected) << "ray " << r;
            hits += expected.any ? 1 : 0;
        }
        EXPECT_GT(hits, 50) << "the rays must meet instances to prove anything";
    }
}

// A square of side 2 at height 1: patch 0 maps (u, v) to x = 1 - u, z = 1 - v.
SurfaceEmitterMesh squareEmitter() {
    return emitterOf({{{0, 1, 0}, {2, 1, 0}, {2, 1, 2}, {0, 1, 2}}});
}

TEST(SurfaceQueryTest, AHitCarriesTheInstancerPatchCellAndPolygonInItsPath) {
    SurfaceFixture f(squareEmitter(), 0.03f, {0, 0, 0});
    struct Case {
        float x, z;         // the instance's centre, straight below the ray
        PathId uId, vId;    // its cell's uMin and vMin times 4e9
    };
    const Case cases[] = {
        {0.0625f, 0.0625f, 3500000000u, 3500000000u}, // cell [7/8, 1] x [7/8, 1]
        {0.1875f, 0.0625f, 3000000000u, 3500000000u}, // its neighbour [6/8, 7/8] x [7/8, 1]
    };
    for (const Case& c : cases) {
        const RayQuery ray = rayBetween({c.x, 5, c.z}, {c.x, 0, c.z});
        RTreeObjectIntersect hit;
        ASSERT_TRUE(f.surface->nearestHit(ray, hit));
        EXPECT_NEAR(hit.distance, 5.0 - 1.03, 1e-6); // the cube's top face (floats)
        ASSERT_EQ(hit.path.ids.size(), 5);
        EXPECT_EQ(hit.path.ids[0], reinterpret_cast<PathId>(&f.instancer));
        EXPECT_EQ(hit.path.ids[1], 0u);
        EXPECT_EQ(hit.path.ids[2], c.uId);
        EXPECT_EQ(hit.path.ids[3], c.vId);
        EXPECT_EQ(hit.path.ids[4], PathId{1}); // the emitter polygon's handle
        EXPECT_EQ(ray.currentPath.ids.size(), 0) << "the caller's ray is not changed";
    }
}

// A group that only records the instances it is asked about, in order, and hits nothing. Its
// box is so large that every cell's box meets every ray.
class RecordingGroup final : public Intersectable {
public:
    RecordingGroup() { box = test::makeBox(-100, -100, -100, 100, 100, 100); }
    bool nearestHit(const RayQuery& ray, RayHit&) const override {
        const float* m = ray.instanceTransform.toWorld;
        visited.push_back({m[3], m[7], m[11]});
        return false;
    }
    bool anyHit(const RayQuery&) const override { return false; }
    void collectHits(HitList&, const RayQuery&) const override {}
    mutable std::vector<Vec3f> visited;
};

TEST(SurfaceQueryTest, CellsAreVisitedFromTheRaysSideAndAParallelEdgeCountsAsDescending) {
    // The last patch goes first. Patch 3 of the square maps (u, v) to x = 1 - v, z = 1 + u: its
    // u edge runs along +z, its v edge along -x.
    struct Case {
        const char* name;
        Vec3f direction;
        std::vector<Vec3f> firstFour; // the centres of the first four leaves visited
    };
    const float a = 15.0f / 16.0f, b = 13.0f / 16.0f, c = 17.0f / 16.0f, d = 19.0f / 16.0f;
    const float e = 31.0f / 16.0f, g = 29.0f / 16.0f;
    const Case cases[] = {
        {"ascending in u and v", {-1, -1, 0.5f}, {{a, 1, c}, {a, 1, d}, {b, 1, c}, {b, 1, d}}},
        {"parallel to the u edge", {-1, -1, 0}, {{a, 1, e}, {a, 1, g}, {b, 1, e}, {b, 1, g}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        test::FakeObjectHost host;
        RecordingGroup group;
        int instancer = 0;
        const SurfaceQuery q(std::make_shared<SurfaceEmitterMesh>(squareEmitter()), &group,
                             group.box, &instancer, host);
        const Vec3f from{1, 3, 1};
        const Vec3f to{from.x + tc.direction.x, from.y + tc.direction.y, from.z + tc.direction.z};
        RTreeObjectIntersect hit;
        EXPECT_FALSE(q.nearestHit(rayBetween(from, to), hit));
        ASSERT_EQ(group.visited.size(), 256u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(group.visited[k].x, tc.firstFour[k].x) << k;
            EXPECT_EQ(group.visited[k].z, tc.firstFour[k].z) << k;
        }
    }
}

TEST(SurfaceQueryTest, APathWithoutRoomForTheCellIdsFailsLoudly) {
    SurfaceFixture f(squareEmitter(), 0.03f, {0, 0, 0});
    RayQuery ray = rayBetween({0.0625f, 5, 0.0625f}, {0.0625f, 0, 0.0625f});
    for (int level = 0; level < 62; ++level)
        ray.currentPath.ids.push(static_cast<PathId>(level));
    RTreeObjectIntersect hit;
    try {
        f.surface->nearestHit(ray, hit);
        FAIL() << "62 levels left room for the instancer, patch and both cell ids";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "HardStack Full!");
    }
}

} // namespace
} // namespace varnix
