#include "spatial/ray_box.h"

#include "spatial/ray_box_wide.h"

#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace varnix {
namespace {

using test::makeBox;
using test::makeTestRay;

struct BoxCase {
    const char* name;
    test::TestRay ray;
    bool hit;
    double entry = 0.0; // checked on a hit
};

TEST(RayBoxTest, EdgeCases) {
    const Box unit = makeBox(0, 0, 0, 1, 1, 1);
    const BoxCase cases[] = {
        {"straight through", makeTestRay(0.5, 0.5, -2, 0, 0, 1), true, 2.0},
        {"from inside enters at 0", makeTestRay(0.5, 0.5, 0.5, 0, 0, 1), true, 0.0},
        {"behind the origin", makeTestRay(0.5, 0.5, 2, 0, 0, 1), false, 0},
        {"far distance short of the box", makeTestRay(0.5, 0.5, -2, 0, 0, 1, 1.5), false, 0},
        {"far distance exactly at the entry", makeTestRay(0.5, 0.5, -2, 0, 0, 1, 2.0), true, 2.0},
        {"negative direction", makeTestRay(0.5, 0.5, 3, 0, 0, -1), true, 2.0},
        {"zero x, origin on the min x face", makeTestRay(0, 0.5, -1, 0, 0, 1), true, 1.0},
        {"zero x, origin on the max x face", makeTestRay(1, 0.5, -1, 0, 0, 1), true, 1.0},
        {"zero x, origin just outside", makeTestRay(1.0001, 0.5, -1, 0, 0, 1), false, 0},
        {"zero y and z, origin on an edge", makeTestRay(-1, 1, 0, 1, 0, 0), true, 1.0},
        {"origin on a face, pointing away", makeTestRay(0.5, 0.5, 1, 0, 0, 1), true, 0.0},
        {"grazing a corner diagonally", makeTestRay(-1, -1, 0.5, 1, 1, 0), true, std::sqrt(2.0)},
        {"missing diagonally", makeTestRay(-1, 0.5, 0.5, 1, 3, 0), false, 0},
    };
    for (const BoxCase& c : cases) {
        double entry = -7.0;
        const bool hit = rayHitsBox(unit, c.ray.origin, c.ray.direction, c.ray.inverseDirection,
                                    c.ray.farDistance, entry);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(entry, c.entry, 1e-12) << c.name;
        }
        if (!hit) {
            EXPECT_EQ(entry, -7.0) << c.name << ": a miss leaves the entry alone";
        }
    }
}

TEST(RayBoxTest, EmptyBoxIsNeverHit) {
    const Box empty;
    const Box flat = makeBox(0, 0, 0, 0, 0, 0); // a point is not empty
    double entry = 0.0;
    for (const auto& ray : {makeTestRay(0, 0, -1, 0, 0, 1), makeTestRay(0.5, 0.5, 0.5, 1, 1, 1),
                            makeTestRay(-2, 0, 0, 1, 0, 0)}) {
        EXPECT_FALSE(
            rayHitsBox(empty, ray.origin, ray.direction, ray.inverseDirection, 1e14, entry));
    }
    const auto ray = makeTestRay(0, 0, -1, 0, 0, 1);
    EXPECT_TRUE(rayHitsBox(flat, ray.origin, ray.direction, ray.inverseDirection, 1e14, entry));
    EXPECT_EQ(entry, 1.0);
}

TEST(BoxTest, UnionWithEmptyBoxes) {
    Box b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.min[0], 1.0f);
    EXPECT_EQ(b.max[0], -1.0f);
    unite(b, Box{});
    EXPECT_TRUE(b.empty());
    const Box one = makeBox(-1, 2, 3, 4, 5, 6);
    unite(b, one);
    EXPECT_EQ(b.min[1], 2.0f);
    EXPECT_EQ(b.max[2], 6.0f);
    unite(b, Box{});
    EXPECT_EQ(b.max[0], 4.0f);
    unite(b, makeBox(-5, 0, 0, 0, 9, 0));
    EXPECT_EQ(b.min[0], -5.0f);
    EXPECT_EQ(b.min[1], 0.0f);
    EXPECT_EQ(b.max[1], 9.0f);
    EXPECT_EQ(b.component(3), 4.0f);
}

// Random boxes and rays, plus the cases with their own rules: empty boxes, zero direction
// components with the origin on a face, flat boxes and infinite coordinates (NaN slabs).
struct BoxesAndRays {
    std::vector<Box> boxes;
    std::vector<test::TestRay> rays;
};

BoxesAndRays boxesAndRays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    std::vector<Box> boxes = {Box{}, makeBox(0, 0, 0, 1, 1, 1), makeBox(0, 0, 0, 1, 1, 0),
                              makeBox(-INFINITY, 0, 0, INFINITY, 1, 1)};
    for (int i = 0; i < 200; ++i) {
        const float x = coordinate(rng), y = coordinate(rng), z = coordinate(rng);
        boxes.push_back(makeBox(x, y, z, x + std::fabs(coordinate(rng)),
                                y + std::fabs(coordinate(rng)), z + std::fabs(coordinate(rng))));
    }
    std::vector<test::TestRay> rays = {makeTestRay(0, 0.5, -1, 0, 0, 1),
                                       makeTestRay(1, 0.5, -1, 0, 0, 1, 1.5),
                                       makeTestRay(0.5, 0.5, 0.5, 1, 0, 0)};
    for (int i = 0; i < 200; ++i)
        rays.push_back(makeTestRay(coordinate(rng), coordinate(rng), coordinate(rng),
                                   coordinate(rng), coordinate(rng), coordinate(rng),
                                   std::fabs(coordinate(rng)) * 2.0));
    return {boxes, rays};
}

TEST(RayBoxTest, PairTestAgreesWithTwoSingleTests) {
    const auto [boxes, rays] = boxesAndRays();
    for (const auto& ray : rays) {
        for (std::size_t b = 0; b + 1 < boxes.size(); ++b) {
            const Box two[2] = {boxes[b], boxes[(b * 7 + 3) % boxes.size()]};
            double entries[2] = {-1.0, -1.0};
            const int mask = rayHitsBoxPair(boxPair(two[0], two[1]), ray.origin, ray.direction,
                                            ray.inverseDirection, ray.farDistance, entries);
            for (int k = 0; k < 2; ++k) {
                double entry = -1.0;
                const bool hit = rayHitsBox(two[k], ray.origin, ray.direction, ray.inverseDirection,
                                            ray.farDistance, entry);
                ASSERT_EQ(((mask >> k) & 1) != 0, hit) << "box " << b << " lane " << k;
                if (hit) {
                    EXPECT_EQ(entries[k], entry);
                }
            }
        }
    }
}

// quadSlabs of the four boxes of pairs[0] and pairs[1], written out as two PairSlabs. MayBeFlat
// false only for a ray with no zero direction component.
template <bool MayBeFlat>
__attribute__((target("avx2"))) void quadSlabsAsPairs(const BoxPair pairs[2],
                                                      const test::TestRay& ray, PairSlabs out[2]) {
    BoxQuad quad;
    for (int k = 0; k < 4; ++k)
        setBoxOf(quad, k, boxOf(pairs[k / 2], k % 2));
    const QuadSlabs q =
        quadSlabs<MayBeFlat>(quad, wideSlabRay(ray.origin, ray.direction, ray.inverseDirection));
    for (int p = 0; p < 2; ++p) {
        const TwoSlabs half = halfOf(q, p);
        _mm_storeu_pd(out[p].entry, half.entry);
        _mm_storeu_pd(out[p].exit, half.exit);
        out[p].missed = half.missed;
    }
}

TEST(RayBoxTest, WideSlabsAreThoseOfPairTests) {
    if (!wideBoxTests) GTEST_SKIP() << "this CPU has no AVX2";
    const auto [boxes, rays] = boxesAndRays();
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (const auto& ray : rays) {
        const bool flat =
            ray.direction[0] == 0.0 || ray.direction[1] == 0.0 || ray.direction[2] == 0.0;
        for (std::size_t b = 0; b + 3 < boxes.size(); ++b) {
            const BoxPair pairs[2] = {boxPair(boxes[b], boxes[(b * 5 + 1) % boxes.size()]),
                                      boxPair(boxes[(b * 7 + 3) % boxes.size()], boxes[b + 3])};
            PairSlabs quads[2][2];
            quadSlabsAsPairs<true>(pairs, ray, quads[0]);
            // The form for rays with no flat axis, on those rays.
            if (!flat) quadSlabsAsPairs<false>(pairs, ray, quads[1]);
            for (int form = 0; form < (flat ? 1 : 2); ++form) {
                for (int p = 0; p < 2; ++p) {
                    const PairSlabs& quad = quads[form][p];
                    PairSlabs pair;
                    rayPairSlabs(pairs[p], ray.origin, ray.direction, ray.inverseDirection, pair);
                    ASSERT_EQ(quad.missed, pair.missed) << "boxes from " << b << " pair " << p;
                    for (int k = 0; k < 2; ++k) {
                        ASSERT_EQ(bits(quad.entry[k]), bits(pair.entry[k])) << "box " << b;
                        ASSERT_EQ(bits(quad.exit[k]), bits(pair.exit[k])) << "box " << b;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace varnix
