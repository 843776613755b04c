// The answers of the whole query stack (InstanceSet -> InstanceTree -> RenderInstance ->
// ObjectQuery -> PolygonTree) to a fixed set of rays, against the answers stored in
// tests/data/query_answers.txt. Every distance is stored bit for bit (as a hexadecimal float), with
// the instance and the polygon hit, so a change of traversal, box test or instance entry that
// moves a single hit by one rounding step fails here.
//
// The stored answers change only when the answers are meant to change. To write them anew:
//   VARNIX_WRITE_QUERY_ANSWERS=1 build/release/bin/spatial_tests --gtest_filter='*QueryAnswers*'
#include "spatial/geometry_groups.h"
#include "spatial/instance_tree.h"
#include "spatial/ray_box_wide.h"
#include "spatial/render_instance.h"
#include "spatial/rtree_object_intersect.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/spatial/geometry_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace varnix {
namespace {

// SplitMix64: the same stream on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double uniform(double lo, double hi) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

// A sphere of quads with triangle fans at the poles; one quad in every seven has a corner pushed
// out, so planar and non-planar polygons are both met.
std::unique_ptr<ObjectGeometry> bumpySphere(SurfaceShape shape) {
    const int segments = 12, rings = 8;
    std::vector<test::Corner3> points{{0, 1, 0}};
    for (int r = 1; r < rings; ++r) {
        const double theta = std::numbers::pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2.0 * std::numbers::pi * s / segments;
            const double radius = (r * segments + s) % 7 == 0 ? 1.15 : 1.0;
            points.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                              static_cast<float>(radius * std::cos(theta)),
                              static_cast<float>(radius * std::sin(theta) * std::sin(phi))});
        }
    }
    points.push_back({0, -1, 0});
    const auto bottom = static_cast<std::int32_t>(points.size() - 1);
    const auto ring = [&](int r, int s) { return 1 + (r - 1) * segments + s % segments; };
    std::vector<std::vector<std::int32_t>> polygons;
    for (int s = 0; s < segments; ++s)
        polygons.push_back({0, ring(1, s + 1), ring(1, s)});
    for (int r = 1; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
            polygons.push_back({ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r + 1, s)});
    for (int s = 0; s < segments; ++s)
        polygons.push_back({bottom, ring(rings - 1, s), ring(rings - 1, s + 1)});
    return test::makeGeometry(points, polygons, shape);
}

// Rotation (three random angles), uniform scale in [0.5, 1.5] and a translation, in float as the
// renderer stores it; toLocal from the same values.
InstanceNode randomNode(Random& random, double extent) {
    const double h = random.uniform(0, 6.3), p = random.uniform(0, 6.3), b = random.uniform(0, 6.3);
    const double scale = random.uniform(0.5, 1.5);
    const double t[3] = {random.uniform(-extent, extent), random.uniform(-extent, extent),
                         random.uniform(-extent, extent)};
    const double ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p),
                 cb = std::cos(b), sb = std::sin(b);
    // Ry(h) Rx(p) Rz(b)
    const double r[3][3] = {{ch * cb + sh * sp * sb, -ch * sb + sh * sp * cb, sh * cp},
                            {cp * sb, cp * cb, -sp},
                            {-sh * cb + ch * sp * sb, sh * sb + ch * sp * cb, ch * cp}};
    InstanceNode node{};
    for (int i = 0; i < 3; ++i) {
        double back = 0.0;
        for (int j = 0; j < 3; ++j) {
            node.toWorld[4 * i + j] = static_cast<float>(r[i][j] * scale);
            node.toLocal[4 * i + j] = static_cast<float>(r[j][i] / scale);
            back += r[j][i] / scale * t[j];
        }
        node.toWorld[4 * i + 3] = static_cast<float>(t[i]);
        node.toLocal[4 * i + 3] = static_cast<float>(-back);
    }
    return node;
}

void randomDirection(Random& random, double d[3]) {
    const double z = random.uniform(-1, 1), phi = random.uniform(0, 2 * std::numbers::pi);
    const double s = std::sqrt(1 - z * z);
    d[0] = s * std::cos(phi), d[1] = s * std::sin(phi), d[2] = z;
}

// A point of the cube [-extent, extent]^3 and a direction, both uniform.
void randomOriginAndDirection(Random& random, double extent, double from[3], double d[3]) {
    for (int a = 0; a < 3; ++a)
        from[a] = random.uniform(-extent, extent);
    randomDirection(random, d);
}

struct Scene {
    test::FakeObjectHost host;
    std::unique_ptr<ObjectGeometry> doubleSided = bumpySphere({0.5, true});
    std::unique_ptr<ObjectGeometry> singleSided = bumpySphere({0.5, false});
    GroupQueries doubleQueries, singleQueries;
    std::unique_ptr<InstanceSet> set;
    double extent = 0.0;

    // `count` instances, alternately of the double- and single-sided object, packed densely
    // enough that rays pass through several boxes before they hit.
    explicit Scene(int count) {
        doubleSided->item = test::item(0x10000001);
        singleSided->item = test::item(0x10000002);
        const auto opaque = [](LWSurfaceID) { return GeometryGroup::Opaque; };
        doubleQueries = buildGroupQueries(*doubleSided, opaque, host);
        singleQueries = buildGroupQueries(*singleSided, opaque, host);
        extent = 1.6 * std::cbrt(static_cast<double>(count));
        Random random(0x9a11e5ull);
        std::vector<std::unique_ptr<Intersectable>> instances;
        for (int i = 0; i < count; ++i) {
            const Intersectable* group = i % 2 ? singleQueries[0].get() : doubleQueries[0].get();
            instances.push_back(std::make_unique<RenderInstance>(static_cast<PathId>(i + 1), group,
                                                                 randomNode(random, extent)));
        }
        set = InstanceSet::fromList(std::move(instances));
    }

    // Index of a hit polygon within its object, for the stored answers.
    long polygonIndex(const RTreeObjectIntersect& hit) const {
        const ObjectGeometry& g = hit.geometry == doubleSided.get() ? *doubleSided : *singleSided;
        return static_cast<long>(hit.polygon - g.polygons.get());
    }
};

std::string hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// "miss", or the distance, the instance id, the object (1 double-, 2 single-sided), the polygon
// and the side.
std::string describe(const Scene& scene, const RTreeObjectIntersect& hit) {
    std::ostringstream out;
    out << hex(hit.distance) << " instance " << hit.path.ids[0] << " object "
        << (hit.geometry == scene.doubleSided.get() ? 1 : 2) << " polygon "
        << scene.polygonIndex(hit) << (hit.facingFront ? " front" : " back");
    return out.str();
}

// One line per query: nearest-hit rays from a camera and from random points (unbounded and
// bounded), a second ray from every nearest hit that leaves the hit polygon (the self-hit
// filter), any-hit rays of a few lengths, and every hit along a few rays in the order found.
std::vector<std::string> answers(const Scene& scene) {
    std::vector<std::string> lines;
    Random random(0x5eedull);
    const double o[3] = {0.0, 0.0, -3.0 * scene.extent};
    std::vector<RayQuery> nearest;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            double d[3] = {(x - 7.5) / 28.0, (y - 7.5) / 28.0, 1.0};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& c : d)
                c /= len;
            nearest.push_back(makeRay(o, d));
        }
    }
    for (int i = 0; i < 300; ++i) {
        double from[3], d[3];
        randomOriginAndDirection(random, scene.extent, from, d);
        nearest.push_back(makeRay(from, d, i % 3 == 0 ? random.uniform(0.5, 6.0) : 1e14));
    }
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        RTreeObjectIntersect hit;
        if (!scene.set->nearestHit(nearest[i], hit)) {
            lines.push_back("nearest " + std::to_string(i) + " miss");
            continue;
        }
        lines.push_back("nearest " + std::to_string(i) + " " + describe(scene, hit));
        // On from the hit point, leaving the hit polygon.
        double from[3], d[3];
        for (int a = 0; a < 3; ++a)
            from[a] = nearest[i].origin[a] + nearest[i].direction[a] * hit.distance;
        randomDirection(random, d);
        RayQuery next = makeRay(from, d);
        next.sourcePath = hit.path;
        RTreeObjectIntersect second;
        lines.push_back("  onward " + (scene.set->nearestHit(next, second) ? describe(scene, second)
                                                                           : std::string("miss")));
    }
    for (int i = 0; i < 300; ++i) {
        double from[3], d[3];
        randomOriginAndDirection(random, scene.extent, from, d);
        const double far = random.uniform(0.25, 8.0);
        lines.push_back("any " + std::to_string(i) + " " +
                        (scene.set->anyHit(makeRay(from, d, far)) ? "hit" : "none"));
    }
    for (int i = 0; i < 30; ++i) {
        double from[3], d[3];
        randomOriginAndDirection(random, scene.extent, from, d);
        HitList list;
        scene.set->collectHits(list, makeRay(from, d));
        std::string line = "collect " + std::to_string(i) + " " + std::to_string(list.size());
        for (std::size_t k = 0; k < list.size(); ++k)
            line += " " + hex(list[k].distance) + "@" +
                    std::to_string(static_cast<RTreeObjectIntersect&>(list[k]).path.ids[0]);
        lines.push_back(line);
    }
    return lines;
}

const char* const answersFile = VARNIX_QUERY_ANSWERS;

// Whether the nearest traversal tests grandchildren ahead (on CPUs with AVX2) or each pair when it
// reaches it, the answers are the same.
class QueryAnswersTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !cpuWide_) GTEST_SKIP() << "this CPU has no AVX2";
        wideBoxTests = GetParam();
    }
    void TearDown() override { wideBoxTests = cpuWide_; }

private:
    const bool cpuWide_ = wideBoxTests;
};

INSTANTIATE_TEST_SUITE_P(BoxTests, QueryAnswersTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Wide" : "Pairs";
                         });

TEST_P(QueryAnswersTest, FixedRaysGiveTheStoredAnswers) {
    const Scene scene(300);
    const std::vector<std::string> got = answers(scene);

    if (std::getenv("VARNIX_WRITE_QUERY_ANSWERS")) {
        std::ofstream out(answersFile);
        for (const std::string& line : got)
            out << line << '\n';
        ASSERT_TRUE(out.good()) << answersFile;
        GTEST_SKIP() << "answers written to " << answersFile;
    }

    std::ifstream in(answersFile);
    ASSERT_TRUE(in.good()) << "cannot read " << answersFile;
    std::vector<std::string> stored;
    for (std::string line; std::getline(in, line);)
        stored.push_back(line);
    ASSERT_EQ(got.size(), stored.size());
    int shown = 0;
    for (std::size_t i = 0; i < got.size() && shown < 10; ++i) {
        if (got[i] == stored[i]) continue;
        ADD_FAILURE() << "line " << i + 1 << "\n  now:    " << got[i]
                      << "\n  stored: " << stored[i];
        ++shown;
    }
}

} // namespace
} // namespace varnix
