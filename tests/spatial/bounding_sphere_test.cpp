#include "spatial/bounding_sphere.h"

#include "spatial/ray_box.h"

#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace varnix {
namespace {

using test::makeBox;

BoundingSphere unitBall() {
    BoundingSphere s;
    s.include(makeBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)); // radius sqrt(0.75) about 0
    return s;
}

TEST(BoundingSphereTest, MissedByCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double origin[3];
        double direction[3];
        double far;
        bool missed;
    };
    const Case cases[] = {
        {"through the centre", {0, 0, -5}, {0, 0, 1}, 1e14, false},
        {"passing well outside", {2, 0, -5}, {0, 0, 1}, 1e14, true},
        {"just inside the radius", {0.866, 0, -5}, {0, 0, 1}, 1e14, false},
        {"just outside the radius", {0.867, 0, -5}, {0, 0, 1}, 1e14, true},
        {"direction of any length", {0.867, 0, -5}, {0, 0, 3}, 1e14, true},
        {"long direction still meets it", {0.5, 0, -5}, {0, 0, 3}, 1e14, false},
        {"moving away from outside", {0, 0, 5}, {0, 0, 1}, 1e14, true},
        {"moving away from inside", {0, 0, 0.5}, {0, 0, 1}, 1e14, false},
        {"far end short of it", {0, 0, -5}, {0, 0, 1}, 4.0, true},
        {"far end inside it", {0, 0, -5}, {0, 0, 1}, 4.5, false},
        // The far distance counts lengths of the direction: 2 of length 2 reach z = -1.
        {"far end short, long direction", {0, 0, -5}, {0, 0, 2}, 1.9, true},
        {"far end inside, long direction", {0, 0, -5}, {0, 0, 2}, 2.3, false},
        {"zero far distance inside", {0, 0, 0}, {0, 0, 1}, 0.0, false},
        {"zero direction", {5, 5, 5}, {0, 0, 0}, 1e14, false},
        {"NaN origin", {nan, 0, 0}, {0, 0, 1}, 1e14, false},
        {"infinite direction", {5, 5, 5}, {inf, 0, 0}, 1e14, false},
    };
    const BoundingSphere ball = unitBall();
    for (const Case& c : cases)
        EXPECT_EQ(ball.missedBy(c.origin, c.direction, c.far), c.missed) << c.name;

    const double o[3] = {100, 100, 100}, d[3] = {1, 0, 0};
    EXPECT_FALSE(BoundingSphere{}.missedBy(o, d, 1e14)) << "an empty sphere decides nothing";
}

TEST(BoundingSphereTest, FitsBetterOnlyForRoundThings) {
    struct Case {
        const char* name;
        Box box;      // what the sphere holds, and the box it is measured against
        float shrink; // the sphere is made around the box shrunk by this about its centre
        bool better;
    };
    const Case cases[] = {
        // A ball of radius 1 in its cube: the sphere is about half the cube by surface.
        {"ball in its box", makeBox(-1, -1, -1, 1, 1, 1), 1.0f / std::sqrt(3.0f), true},
        {"cube", makeBox(-1, -1, -1, 1, 1, 1), 1.0f, false},
        {"rod", makeBox(-0.25f, -1, -0.25f, 0.25f, 1, 0.25f), 1.0f, false},
        {"slab", makeBox(-1, -1, -0.05f, 1, 1, 0.05f), 1.0f, false},
    };
    for (const Case& c : cases) {
        Box inner = c.box;
        for (int a = 0; a < 3; ++a)
            inner.min[a] *= c.shrink, inner.max[a] *= c.shrink;
        BoundingSphere s;
        s.include(inner);
        EXPECT_EQ(sphereFitsBetter(s, c.box), c.better) << c.name;
    }
    EXPECT_FALSE(sphereFitsBetter(BoundingSphere{}, makeBox(-1, -1, -1, 1, 1, 1))) << "empty";
}

// What the sphere promises the box tests: a ray it calls missed misses every box inside it. The
// rays pass the box corner that set the radius, just outside or inside the sphere (by 1e-14 to
// 1e-4 radii), at all scales and from near and far, with directions of any length.
TEST(BoundingSphereTest, NoBoxInsideIsHitByARayItCallsMissed) {
    std::mt19937 rng(20270102);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int scene = 0; scene < 40; ++scene) {
        const double scale = std::pow(10.0, 4.0 * unit(rng)); // 1e-4 to 1e4
        const double offset = scale * 50.0 * unit(rng);
        std::vector<Box> boxes;
        for (int i = 0; i < 30; ++i) {
            float lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                const double c = offset + scale * unit(rng), h = scale * 0.2 * std::fabs(unit(rng));
                lo[a] = static_cast<float>(c - h), hi[a] = static_cast<float>(c + h);
            }
            boxes.push_back(makeBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]));
        }
        Box bounds;
        for (const Box& b : boxes)
            bounds = united(bounds, b);
        const BoundingSphere sphere = boundingSphereOf(bounds, static_cast<int>(boxes.size()),
                                                       [&](int i) { return boxes[i]; });

        // The corner farthest from the centre, and the unit vector towards it.
        double corner[3] = {}, farthest = 0.0;
        for (const Box& b : boxes) {
            for (int k = 0; k < 8; ++k) {
                const double p[3] = {(k & 1) ? b.max[0] : b.min[0], (k & 2) ? b.max[1] : b.min[1],
                                     (k & 4) ? b.max[2] : b.min[2]};
                double d2 = 0.0;
                for (int a = 0; a < 3; ++a)
                    d2 += (p[a] - sphere.center[a]) * (p[a] - sphere.center[a]);
                if (d2 > farthest)
                    farthest = d2, corner[0] = p[0], corner[1] = p[1], corner[2] = p[2];
            }
        }
        double toward[3];
        for (int a = 0; a < 3; ++a)
            toward[a] = (corner[a] - sphere.center[a]) / std::sqrt(farthest);

        int missed = 0, kept = 0;
        for (int r = 0; r < 2000; ++r) {
            // A direction across `toward`, through the point `toward` * radius * (1 + shift).
            double normal[3], along = 0.0, nn = 0.0;
            for (int a = 0; a < 3; ++a)
                normal[a] = unit(rng);
            for (int a = 0; a < 3; ++a)
                along += normal[a] * toward[a];
            for (int a = 0; a < 3; ++a) {
                normal[a] -= along * toward[a];
                nn += normal[a] * normal[a];
            }
            const double shift =
                (unit(rng) < 0 ? -1.0 : 1.0) * std::pow(10.0, -14.0 + 10.0 * std::fabs(unit(rng)));
            const double through = std::sqrt(farthest) * (1.0 + shift);
            const double back = sphere.radius * std::pow(10.0, 3.0 * std::fabs(unit(rng)));
            const double length = std::pow(10.0, 2.0 * unit(rng)); // the direction's length
            double origin[3], direction[3], inverse[3];
            for (int a = 0; a < 3; ++a) {
                normal[a] /= std::sqrt(nn);
                direction[a] = normal[a] * length;
                inverse[a] = normal[a] == 0.0 ? 0.0 : 1.0 / normal[a];
                origin[a] = sphere.center[a] + through * toward[a] - back * normal[a];
            }
            if (!sphere.missedBy(origin, direction, 1e14)) {
                ++kept;
                continue;
            }
            ++missed;
            for (const Box& b : boxes) {
                double entry;
                ASSERT_FALSE(rayHitsBox(b, origin, normal, inverse, 1e14, entry))
                    << "scene " << scene << ", ray " << r << ", shift " << shift;
            }
        }
        EXPECT_GT(missed, 0) << "scene " << scene;
        EXPECT_GT(kept, 0) << "scene " << scene;
    }
}

} // namespace
} // namespace varnix
