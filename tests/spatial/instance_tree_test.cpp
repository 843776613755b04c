#include "spatial/instance_tree.h"

#include "spatial/render_instance.h"
#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace varnix {
namespace {

using test::BoxObject;
using test::makeBox;
using test::TestHit;

std::vector<std::unique_ptr<Intersectable>> boxes(std::initializer_list<Box> list) {
    std::vector<std::unique_ptr<Intersectable>> out;
    int id = 0;
    for (const Box& b : list)
        out.push_back(std::make_unique<BoxObject>(b, id++));
    return out;
}

RayQuery rayFrom(double x, double y, double z, double dx, double dy, double dz,
                 double far = unboundedDistance) {
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double o[3] = {x, y, z}, d[3] = {dx / len, dy / len, dz / len};
    return makeRay(o, d, far);
}

TEST(InstanceSetTest, RootByElementCount) {
    auto none = InstanceSet::fromList({});
    EXPECT_EQ(none->root(), nullptr);
    TestHit hit;
    HitList list;
    EXPECT_FALSE(none->nearestHit(rayFrom(0, 0, -5, 0, 0, 1), hit));
    EXPECT_FALSE(none->anyHit(rayFrom(0, 0, -5, 0, 0, 1)));
    none->collectHits(list, rayFrom(0, 0, -5, 0, 0, 1));
    EXPECT_TRUE(list.empty());

    auto single = boxes({makeBox(0, 0, 0, 1, 1, 1)});
    const Intersectable* element = single.front().get();
    auto one = InstanceSet::fromList(std::move(single));
    EXPECT_EQ(one->root(), element) << "a single element is the root itself";

    auto two = InstanceSet::fromList(boxes({makeBox(0, 0, 0, 1, 1, 1), makeBox(5, 5, 5, 6, 6, 6)}));
    const auto* tree = dynamic_cast<const InstanceTree*>(two->root());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->tree().internalCount(), 0);
    EXPECT_EQ(tree->box.min[0], 0.0f);
    EXPECT_EQ(tree->box.max[2], 6.0f);
    ASSERT_TRUE(two->nearestHit(rayFrom(5.5, 5.5, -1, 0, 0, 1), hit));
    EXPECT_EQ(hit.distance, 6.0);
}

TEST(InstanceSetTest, RayMissingTheRootBoxIsNotForwarded) {
    auto single = boxes({makeBox(0, 0, 0, 1, 1, 1)});
    const auto* object = static_cast<const BoxObject*>(single.front().get());
    auto set = InstanceSet::fromList(std::move(single));
    EXPECT_FALSE(set->anyHit(rayFrom(3, 3, -5, 0, 0, 1)));
    EXPECT_FALSE(set->anyHit(rayFrom(0.5, 0.5, -5, 0, 0, 1, 4.5)));
    EXPECT_EQ(object->calls, 0);
    EXPECT_TRUE(set->anyHit(rayFrom(0.5, 0.5, -5, 0, 0, 1)));
    EXPECT_EQ(object->calls, 1);
}

TEST(InstanceTreeTest, TreesNestAsElementsOfTrees) {
    std::vector<std::unique_ptr<Intersectable>> outer;
    outer.push_back(std::make_unique<InstanceTree>(boxes(
        {makeBox(0, 0, 10, 1, 1, 11), makeBox(0, 0, 20, 1, 1, 21), makeBox(0, 0, 30, 1, 1, 31)})));
    outer.push_back(std::make_unique<InstanceTree>(
        boxes({makeBox(0, 0, 5, 1, 1, 6), makeBox(5, 5, 5, 6, 6, 6)})));
    EXPECT_EQ(outer[0]->box.min[2], 10.0f) << "a tree's box is its root box";
    EXPECT_EQ(outer[0]->box.max[2], 31.0f);
    auto set = InstanceSet::fromList(std::move(outer));

    const RayQuery ray = rayFrom(0.5, 0.5, 0, 0, 0, 1);
    TestHit hit;
    ASSERT_TRUE(set->nearestHit(ray, hit));
    EXPECT_EQ(hit.distance, 5.0);
    HitList list;
    set->collectHits(list, ray);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_FALSE(set->anyHit(rayFrom(0.5, 0.5, 0, 0, 0, 1, 4.5)));
}

// A forest of scaled and moved instances of one box group, queried through a set, against every
// instance's world box tested on its own.
TEST(InstanceTreeTest, InstancedBoxesAgreeWithBruteForce) {
    BoxObject group(makeBox(-1, -1, -1, 1, 1, 1));
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> pos(-40, 40), scale(0.25, 3), dir(-1, 1);
    std::vector<std::unique_ptr<Intersectable>> instances;
    std::vector<Box> worldBoxes;
    for (int i = 0; i < 400; ++i) {
        const double s = scale(rng), x = pos(rng), y = pos(rng), z = pos(rng);
        instances.push_back(std::make_unique<RenderInstance>(
            PathId(i), &group, test::scaleTranslate(s, x, y, z, i / 400.0)));
        worldBoxes.push_back(instances.back()->box);
    }
    auto set = InstanceSet::fromList(std::move(instances));

    for (int r = 0; r < 300; ++r) {
        const RayQuery ray = rayFrom(pos(rng), pos(rng), pos(rng), dir(rng), dir(rng), dir(rng));
        double nearest = 1e300;
        int count = 0;
        for (const Box& b : worldBoxes) {
            double t;
            if (!rayHitsBox(b, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t))
                continue;
            // Grazing hits may fall either way after the round trip through the instance space.
            ++count;
            nearest = std::min(nearest, t);
        }
        TestHit hit;
        const bool found = set->nearestHit(ray, hit);
        HitList list;
        set->collectHits(list, ray);
        EXPECT_NEAR(static_cast<double>(list.size()), count, 1) << "ray " << r;
        if (count == 0) {
            EXPECT_FALSE(found) << "ray " << r;
            continue;
        }
        ASSERT_TRUE(found) << "ray " << r;
        EXPECT_NEAR(hit.distance, nearest, 1e-4 * std::max(1.0, nearest)) << "ray " << r;
        ASSERT_EQ(hit.exits.size(), 1u);
        EXPECT_TRUE(set->anyHit(ray));
    }
}

} // namespace
} // namespace varnix
