#include "spatial/ray_box_wide.h"
#include "spatial/rtree.h"

#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace varnix {
namespace {

using test::BoxElement;
using test::BoxHit;
using test::BoxKind;
using test::makeBox;
using test::makeTestRay;

// Four unit boxes side by side along x, ids in x order; the build sorts them by x, so nodes 0 and
// 1 hold ids {0, 1} and {2, 3}.
std::vector<BoxElement> rowOfFour() {
    std::vector<BoxElement> out;
    for (int i = 3; i >= 0; --i) {
        const float x = static_cast<float>(i);
        out.push_back({makeBox(x, 0, 0, x + 1, 1, 1), i});
    }
    return out;
}

TEST(RTreeNearestTest, VisitsNodesFrontToBack) {
    std::vector<int> log;
    RTree<BoxKind> tree(rowOfFour(), BoxKind{&log, true});
    BoxHit hit;

    EXPECT_FALSE(tree.nearestHit(makeTestRay(-10, 0.5, 0.5, 1, 0, 0), hit));
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));

    log.clear();
    EXPECT_FALSE(tree.nearestHit(makeTestRay(10, 0.5, 0.5, -1, 0, 0), hit));
    EXPECT_EQ(log, (std::vector<int>{2, 3, 0, 1})) << "the nearer node first, slots in order";
}

TEST(RTreeNearestTest, EqualEntryDistancesVisitTheSecondChildFirst) {
    // A ray along +y on the plane x = 2 where nodes 0 ([0, 2] in x) and 1 ([2, 4]) touch: both
    // are entered at t = 5. Of the elements, only boxes 1 and 2 touch that plane; the others are
    // screened out by their own boxes.
    const auto ray = makeTestRay(2, -5, 0.5, 0, 1, 0);
    std::vector<int> log;
    RTree<BoxKind> rejecting(rowOfFour(), BoxKind{&log, true});
    BoxHit hit;
    EXPECT_FALSE(rejecting.nearestHit(ray, hit));
    EXPECT_EQ(log, (std::vector<int>{2, 1})) << "node 1 (ids 2, 3) before node 0 (ids 0, 1)";

    // Accepting: box 2 is hit at 5 first, which drops node 0 (entry 5 is not below 5).
    log.clear();
    RTree<BoxKind> accepting(rowOfFour(), BoxKind{&log, false});
    ASSERT_TRUE(accepting.nearestHit(ray, hit));
    EXPECT_EQ(hit.id, 2);
    EXPECT_EQ(hit.distance, 5.0);
    EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(RTreeNearestTest, LeavesTheCallersRayAndMissedHitAlone) {
    RTree<BoxKind> tree(rowOfFour());
    const auto ray = makeTestRay(-10, 0.5, 0.5, 1, 0, 0, 100);
    BoxHit hit{42, 7.0};
    EXPECT_FALSE(tree.nearestHit(makeTestRay(-10, 5, 0.5, 1, 0, 0), hit));
    EXPECT_EQ(hit.id, 42);
    ASSERT_TRUE(tree.nearestHit(ray, hit));
    EXPECT_EQ(hit.id, 0);
    EXPECT_EQ(ray.farDistance, 100.0);
}

TEST(RTreeTraversalTest, EmptyTreeFindsNothing) {
    RTree<BoxKind> tree;
    EXPECT_EQ(tree.internalCount(), 0);
    EXPECT_TRUE(tree.rootBox().empty());
    const auto ray = makeTestRay(0, 0, 0, 1, 1, 1);
    BoxHit hit;
    std::vector<int> list;
    EXPECT_FALSE(tree.nearestHit(ray, hit));
    EXPECT_FALSE(tree.anyHit(ray));
    tree.collectHits(list, ray);
    EXPECT_TRUE(list.empty());
}

struct BruteForce {
    std::vector<int> ids; // every element hit
    int nearestId = -1;
    double nearest = 0.0;
};

BruteForce bruteForce(const std::vector<BoxElement>& elements, const test::TestRay& ray) {
    BruteForce out;
    for (const BoxElement& e : elements) {
        double t;
        if (!rayHitsBox(e.box, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t))
            continue;
        out.ids.push_back(e.id);
        if (out.nearestId < 0 || t < out.nearest) {
            out.nearest = t;
            out.nearestId = e.id;
        }
    }
    std::sort(out.ids.begin(), out.ids.end());
    return out;
}

test::TestRay randomRay(std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(-60, 60), dir(-1, 1), unit(0, 1);
    double d[3] = {dir(rng), dir(rng), dir(rng)};
    // A third of the rays run parallel to one or two axes, which exercises the zero-direction rule.
    const double kind = unit(rng);
    if (kind < 0.2) d[static_cast<int>(unit(rng) * 3) % 3] = 0.0;
    if (kind < 0.1) d[static_cast<int>(unit(rng) * 3) % 3] = 0.0;
    if (d[0] == 0 && d[1] == 0 && d[2] == 0) d[2] = 1;
    const double far = unit(rng) < 0.5 ? 1e14 : unit(rng) * 120;
    return makeTestRay(pos(rng), pos(rng), pos(rng), d[0], d[1], d[2], far);
}

TEST(RTreeTraversalTest, EveryTraversalAgreesWithTestingEveryElement) {
    std::mt19937 rng(20240611);
    for (int n : {0, 1, 2, 3, 4, 7, 33, 500, 3000}) {
        auto elements = test::randomBoxes(rng, n, 50, n > 100 ? 6.0f : 30.0f);
        const auto reference = elements;
        RTree<BoxKind> tree(std::move(elements));
        TraversalCounts counts;
        for (int r = 0; r < 300; ++r) {
            const test::TestRay ray = randomRay(rng);
            // The root box is the caller's business: a ray that misses it is not asked.
            double entry = 0.0;
            const bool reachesRoot = rayHitsBox(tree.rootBox(), ray.origin, ray.direction,
                                                ray.inverseDirection, ray.farDistance, entry);
            const BruteForce expected = bruteForce(reference, ray);
            if (!reachesRoot) {
                ASSERT_TRUE(expected.ids.empty());
                continue;
            }

            std::vector<int> collected;
            tree.collectHits(collected, ray, counts);
            std::sort(collected.begin(), collected.end());
            ASSERT_EQ(collected, expected.ids) << "n " << n << " ray " << r;

            ASSERT_EQ(tree.anyHit(ray, counts), !expected.ids.empty()) << "n " << n << " ray " << r;

            BoxHit hit;
            const bool found = tree.nearestHit(ray, hit, counts);
            ASSERT_EQ(found, !expected.ids.empty()) << "n " << n << " ray " << r;
            if (found) {
                // Node entries are kept as floats, so a tie can be settled within a float step.
                EXPECT_NEAR(hit.distance, expected.nearest, 1e-6 * std::max(1.0, expected.nearest));
            }
        }
        EXPECT_LE(counts.stackPeak, tree.statistics().depth) << "n " << n;
    }
}

// The four-wide forms of the traversals (CPUs with AVX2) must ask the same elements in the same
// order as the pair-by-pair forms: the nearest traversal whether hits shorten the ray (nodes
// dropped on the way) or every element is rejected (nothing dropped), the collect and any walks
// in their depth-first order (any stops at the same element).
TEST(RTreeTraversalTest, WideFormsVisitTheSameElementsInTheSameOrder) {
    if (!wideBoxTests) GTEST_SKIP() << "this CPU has no AVX2";
    std::mt19937 rng(20270102);
    for (int n : {3, 5, 64, 777, 4000}) {
        auto elements = test::randomBoxes(rng, n, 50, n > 100 ? 6.0f : 30.0f);
        for (const bool rejectAll : {false, true}) {
            std::vector<int> log;
            RTree<BoxKind> tree(std::vector<BoxElement>(elements), BoxKind{&log, rejectAll});
            for (int r = 0; r < 200; ++r) {
                const test::TestRay ray = randomRay(rng);
                struct Run {
                    std::vector<int> nearestLog, anyLog, collectLog, collected;
                    BoxHit hit;
                    bool found = false, any = false;
                } runs[2];
                for (int wide = 0; wide < 2; ++wide) {
                    wideBoxTests = wide != 0;
                    Run& run = runs[wide];
                    log.clear();
                    run.found = tree.nearestHit(ray, run.hit);
                    run.nearestLog = log;
                    log.clear();
                    run.any = tree.anyHit(ray);
                    run.anyLog = log;
                    log.clear();
                    tree.collectHits(run.collected, ray);
                    run.collectLog = log;
                }
                wideBoxTests = true;
                ASSERT_EQ(runs[1].nearestLog, runs[0].nearestLog) << "n " << n << " ray " << r;
                ASSERT_EQ(runs[1].anyLog, runs[0].anyLog) << "n " << n << " ray " << r;
                ASSERT_EQ(runs[1].collectLog, runs[0].collectLog) << "n " << n << " ray " << r;
                ASSERT_EQ(runs[1].collected, runs[0].collected);
                ASSERT_EQ(runs[1].any, runs[0].any);
                ASSERT_EQ(runs[1].found, runs[0].found);
                if (runs[0].found) {
                    EXPECT_EQ(runs[1].hit.id, runs[0].hit.id);
                    EXPECT_EQ(runs[1].hit.distance, runs[0].hit.distance);
                }
            }
        }
    }
}

} // namespace
} // namespace varnix
