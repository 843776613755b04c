#include "spatial/object_geometry.h"

#include "spatial/geometry_groups.h"
#include "tests/spatial/geometry_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace varnix {
namespace {

using test::makeGeometry;

// Two unit quads folded at a right angle along the edge x = 1: A faces +z, B faces +x.
std::unique_ptr<ObjectGeometry> fold(double smoothingAngle) {
    return makeGeometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}},
                        {{0, 1, 2, 3}, {1, 2, 5, 4}}, SurfaceShape{smoothingAngle, false});
}

TEST(CornerNormals, SmoothedOnlyStrictlyWithinTheAngle) {
    struct Case {
        double angle;
        float sharedX, sharedZ; // normal of A's corner on the fold
    };
    const float half = std::sqrt(0.5f);
    const Case cases[] = {{0.0, 0, 1},
                          {std::numbers::pi / 2, 0, 1}, // exactly the angle: kept apart
                          {std::numbers::pi / 2 + 0.01, half, half}};
    for (const Case& c : cases) {
        auto g = fold(c.angle);
        const PolygonRecord& a = g->polygons[0];
        const float* shared = a.vertices[1].normal;
        EXPECT_NEAR(shared[0], c.sharedX, 1e-6) << c.angle;
        EXPECT_NEAR(shared[2], c.sharedZ, 1e-6) << c.angle;
        const float* own = a.vertices[0].normal; // touches only A
        EXPECT_EQ(own[2], 1.0f);
        EXPECT_EQ(a.smoothed, c.angle != 0.0);
    }
}

TEST(CornerNormals, CornersShareTheirPointRecords) {
    auto g = fold(0.0);
    EXPECT_EQ(g->polygons[0].vertices[1].point, g->polygons[1].vertices[0].point);
    EXPECT_EQ(g->polygons[0].vertices[1].point, &g->points[1]);
    EXPECT_TRUE(g->polygonsBuilt);
}

TEST(SurfaceObjectName, StripsCloneNumberThenLayerSuffix) {
    struct Case {
        const char* item;
        const char* object;
    };
    const Case cases[] = {
        {"Rock", "Rock"},
        {"Rock (2)", "Rock"},
        {"Big Rock (12)", "Big Rock"},
        {"Rock:Layer2", "Rock"},
        {"Rock:Layer2 (3)", "Rock"},
        {"A:Layer12", "A"},
        {"Rock(2)", "Rock(2)"},             // no space before "("
        {"Rock (2) copy", "Rock (2) copy"}, // does not end with ")"
        {":Layer2", ":Layer2"},             // the digit sits before index 7
        {"Rock:Layer", "Rock:Layer"},       // no digits
        {"Rock:Layer2x", "Rock:Layer2x"},
        {"Rock:Layer2 (3) (4)", "Rock:Layer2 (3)"}, // one clone number only, then no layer end
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(surfaceObjectName(c.item), c.object) << c.item;
}

TEST(ClassifySurface, Table) {
    struct Case {
        SurfaceTransmission s;
        bool raytracedRefraction;
        GeometryGroup group;
    };
    SurfaceTransmission glass;
    glass.transparency = 0.5;
    glass.refractionOptions = 1;
    glass.ior = 1.0;
    SurfaceTransmission water = glass;
    water.ior = 1.33;
    SurfaceTransmission blurred = glass;
    blurred.refractionBlurring = 0.1;
    SurfaceTransmission noRaytrace = glass;
    noRaytrace.refractionOptions = 2;
    SurfaceTransmission iorTextured = glass;
    iorTextured.iorTextured = true;
    SurfaceTransmission textured; // transparency 0 but textured
    textured.transparencyTextured = true;
    textured.refractionOptions = 1;
    const Case cases[] = {
        {SurfaceTransmission{}, true, GeometryGroup::Opaque},
        {glass, true, GeometryGroup::SeeThrough},
        {water, true, GeometryGroup::Refractive},
        {water, false, GeometryGroup::SeeThrough}, // refraction not traced in the scene
        {blurred, true, GeometryGroup::Refractive},
        {noRaytrace, true, GeometryGroup::Refractive},
        {iorTextured, true, GeometryGroup::Refractive},
        {textured, true, GeometryGroup::SeeThrough},
    };
    int i = 0;
    for (const Case& c : cases)
        EXPECT_EQ(classifySurface(c.s, c.raytracedRefraction), c.group) << "case " << i++;
}

TEST(BuildGroupQueries, SortsPolygonsByGroupAndLeavesEmptyGroupsNull) {
    auto g = fold(0.0);
    g->polygons[1].surface = test::surfaceHandle(2);
    struct NoHost final : ObjectHostInfo {
        int shadowOptions(LWItemID) const override { return 0; }
        bool excluded(LWItemID, LWItemID) const override { return false; }
        LWTextureID clipMap(LWItemID) const override { return nullptr; }
    } host;
    GroupQueries q = buildGroupQueries(
        *g,
        [](LWSurfaceID s) {
            return s == test::surfaceHandle(2) ? GeometryGroup::SeeThrough : GeometryGroup::Opaque;
        },
        host);
    ASSERT_TRUE(q[0]);
    EXPECT_FALSE(q[1]);
    ASSERT_TRUE(q[2]);
    EXPECT_EQ(q[0]->geometry(), g.get());
    EXPECT_NEAR(q[0]->box.max[2], 0.0f, 1e-9); // A only (boxes are widened by 1e-10)
    EXPECT_FLOAT_EQ(q[2]->box.max[2], 1.0f);
}

} // namespace
} // namespace varnix
