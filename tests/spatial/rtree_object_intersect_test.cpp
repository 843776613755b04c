#include "spatial/rtree_object_intersect.h"

#include "framework/host/lwvparm.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "spatial/geometry_groups.h"
#include "spatial/polygon_tree.h"
#include "spatial/render_instance.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/spatial/geometry_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace varnix {
namespace {

using test::makeGeometry;

double dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// One object's opaque group over `geometry`, queried like the renderer does.
struct ObjectFixture : ::testing::Test {
    test::FakeObjectHost host;
    std::unique_ptr<ObjectGeometry> geometry;
    std::unique_ptr<ObjectQuery> query;

    void build(std::unique_ptr<ObjectGeometry> g) {
        geometry = std::move(g);
        GroupQueries q = buildGroupQueries(
            *geometry, [](LWSurfaceID) { return GeometryGroup::Opaque; }, host);
        query = std::move(q[0]);
    }
    // A triangle in z = 0 facing +z: (0,0), (2,0), (0,2); base positions half the size.
    void triangle(SurfaceShape shape = {}) {
        build(makeGeometry({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}, shape,
                           {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    }
    static RayQuery ray(double x, double y, double z, double dx, double dy, double dz,
                        double far = 1e14) {
        double o[3] = {x, y, z}, d[3] = {dx, dy, dz};
        const double len = std::sqrt(dot3(d, d));
        for (double& c : d)
            c /= len;
        return makeRay(o, d, far);
    }
};

TEST_F(ObjectFixture, SingleSidedBackIsCulledDoubleSidedFlipsNormalsTowardsTheViewer) {
    triangle();
    RTreeObjectIntersect hit;
    EXPECT_FALSE(query->nearestHit(ray(0.5, 0.5, -3, 0, 0, 1), hit));
    RayQuery unchecked = ray(0.5, 0.5, -3, 0, 0, 1);
    unchecked.checkSidedness = false;
    EXPECT_TRUE(query->nearestHit(unchecked, hit));

    triangle(SurfaceShape{1.0, true});
    RTreeObjectIntersect back;
    ASSERT_TRUE(query->nearestHit(ray(0.5, 0.5, -3, 0, 0, 1), back));
    EXPECT_FALSE(back.frontFacing());
    EXPECT_DOUBLE_EQ(back.distance, 3.0);
    back.fillLWPMicroPolygon({});
    EXPECT_DOUBLE_EQ(back.micropol.gNorm[2], -1.0);
    EXPECT_NEAR(back.micropol.wNorm[2], -1.0, 1e-6);
    EXPECT_NEAR(back.micropol.cosine, 1.0, 1e-6);
    EXPECT_EQ(back.path.polygon, &geometry->polygons[0]);
    EXPECT_EQ(back.path.object, geometry->item);
}

TEST_F(ObjectFixture, HitAtExactlyTheFarDistanceIsAccepted) {
    triangle();
    RTreeObjectIntersect hit;
    EXPECT_TRUE(query->nearestHit(ray(0.5, 0.5, 3, 0, 0, -1, 3.0), hit));
    EXPECT_FALSE(query->nearestHit(ray(0.5, 0.5, 3, 0, 0, -1, 2.9999), hit));
    EXPECT_TRUE(query->anyHit(ray(0.5, 0.5, 3, 0, 0, -1, 3.0)));
    HitList list;
    query->collectHits(list, ray(0.5, 0.5, 3, 0, 0, -1, 3.0));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ObjectFixture, WeightsSumToOneAndOPosLiesOnTheBaseMesh) {
    triangle(SurfaceShape{1.0, false});
    const double points[][2] = {{0.5, 0.5}, {0.1, 1.7}, {1.2, 0.3}, {0.01, 0.01}, {1.0, 0.99}};
    for (const auto& p : points) {
        RTreeObjectIntersect hit;
        ASSERT_TRUE(query->nearestHit(ray(p[0], p[1], 4, 0, 0, -1), hit));
        hit.fillLWPMicroPolygon({});
        const LWMicropol& mp = hit.micropol;
        EXPECT_NEAR(mp.weights[0] + mp.weights[1] + mp.weights[2] + mp.weights[3], 1.0, 1e-6);
        // The base triangle is the current one at half size, so the hit maps to half its place.
        EXPECT_NEAR(mp.oPos[0], p[0] / 2, 1e-6);
        EXPECT_NEAR(mp.oPos[1], p[1] / 2, 1e-6);
        // The weighted corners give the hit point back.
        double x = 0, y = 0;
        for (int k = 0; k < 4; ++k)
            x += mp.weights[k] * mp.vertsWPos[k][0], y += mp.weights[k] * mp.vertsWPos[k][1];
        EXPECT_NEAR(x, p[0], 1e-5);
        EXPECT_NEAR(y, p[1], 1e-5);
        EXPECT_DOUBLE_EQ(mp.wPos[0], p[0]);
        EXPECT_DOUBLE_EQ(mp.rayLength, 4.0);
        EXPECT_EQ(mp.polygon, geometry->polygons[0].id);
    }
}

TEST_F(ObjectFixture, SmoothingAngleZeroKeepsTheGeometricNormal) {
    // Two quads folded at 30 degrees: smoothed normals differ from the face normal unless the
    // surface switches smoothing off.
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    for (double angle : {0.0, 1.0}) {
        build(
            makeGeometry({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1 + c, 0, s}, {1 + c, 1, s}},
                         {{0, 1, 2, 3}, {1, 4, 5, 2}}, SurfaceShape{angle, false}));
        RTreeObjectIntersect hit;
        ASSERT_TRUE(query->nearestHit(ray(0.9, 0.5, 3, 0, 0, -1), hit));
        hit.fillLWPMicroPolygon({});
        const bool same = std::fabs(hit.micropol.wNorm[0] - hit.micropol.gNorm[0]) < 1e-9;
        EXPECT_EQ(same, angle == 0.0) << angle;
    }
}

TEST_F(ObjectFixture, InstanceLevelMovesTheHitToWorldAndFillMapsBack) {
    triangle();
    // Scale 2 and a move by (10, 0, 0).
    InstanceNode node{{2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 2, 0},
                      {0.5f, 0, 0, -5, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0},
                      0.25};
    RenderInstance instance(7, query.get(), node);
    RTreeObjectIntersect hit;
    ASSERT_TRUE(instance.nearestHit(ray(11, 1, 6, 0, 0, -1), hit));
    EXPECT_NEAR(hit.distance, 6.0, 1e-9);
    EXPECT_TRUE(hit.hasTransform);
    EXPECT_EQ(hit.path.ids.size(), 1);
    hit.fillLWPMicroPolygon({});
    const LWMicropol& mp = hit.micropol;
    EXPECT_NEAR(mp.wPos[0], 11.0, 1e-6);
    EXPECT_NEAR(mp.oPos[0], 0.25, 1e-6); // mesh (0.5, 0.5) on the half-size base
    EXPECT_NEAR(mp.oScl[0], 2.0, 1e-6);
    EXPECT_NEAR(mp.wXfrm[0], 0.5, 1e-6);
    EXPECT_NEAR(mp.gNorm[2], 1.0, 1e-9);
    double x = 0; // the weighted corners in world space give the world hit point
    for (int k = 0; k < 4; ++k)
        x += mp.weights[k] * mp.vertsWPos[k][0];
    EXPECT_NEAR(x, 11.0, 1e-5);

    // fillTransformed gives the same fill without moving the hit.
    RTreeObjectIntersect inner;
    RayQuery local = ray(0.5, 0.5, 3, 0, 0, -1);
    ASSERT_TRUE(query->nearestHit(local, inner));
    inner.fillTransformed({}, node);
    EXPECT_FALSE(inner.hasTransform);
    EXPECT_DOUBLE_EQ(inner.distance, 3.0);
    EXPECT_NEAR(inner.micropol.wPos[0], 11.0, 1e-6);
    EXPECT_NEAR(inner.micropol.oPos[0], 0.25, 1e-6);
}

TEST_F(ObjectFixture, ComposedTransformsMapTheInnermostSpaceOutwards) {
    triangle();
    RTreeObjectIntersect hit;
    ASSERT_TRUE(query->nearestHit(ray(0.5, 0.5, 3, 0, 0, -1), hit));
    const InstanceNode inner{
        {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0}, 0.1};
    const InstanceNode outer{
        {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0}, 0.9};
    hit.toWorld(inner);
    hit.toWorld(outer);
    EXPECT_FLOAT_EQ(hit.transform.toWorld[3], 2.0f); // (x + 1) * 2
    EXPECT_FLOAT_EQ(hit.transform.toLocal[3], -1.0f);
    EXPECT_FLOAT_EQ(hit.transform.toLocal[0], 0.5f);
    EXPECT_DOUBLE_EQ(hit.transform.random, 0.9);
    EXPECT_NEAR(hit.distance, 6.0, 1e-9);
    EXPECT_NEAR(hit.ray.origin[0], 3.0, 1e-9);
}

TEST_F(ObjectFixture, FillWithoutPolygonFails) {
    RTreeObjectIntersect hit;
    try {
        hit.fillLWPMicroPolygon({});
        FAIL() << "no exception";
    } catch (const PluginException& e) {
        EXPECT_STREQ(e.message(), "RTreeObjectIntersect::fillLWPMicroPolygon: No polygon!");
    }
    EXPECT_FALSE(hit.filled);
}

// The micro-polygon starts as the host's initMP leaves it: the fields a fill does not write keep
// those values (the fill sets the record up before it writes).
void markedInitMP(LWMicropol* mp) {
    initMicropolNeutral(*mp);
    mp->context = 5;
    mp->sampleIndex = 7;
    mp->bounces = 2;
}

TEST_F(ObjectFixture, FilledHitKeepsWhatInitMPSetElsewhere) {
    triangle();
    LWVParmFuncs vparm{};
    vparm.initMP = markedInitMP;
    LWVParmFuncs* saved = hostServices.vparmFuncs;
    hostServices.vparmFuncs = &vparm;
    RTreeObjectIntersect hit;
    const bool found = query->nearestHit(ray(0.5, 0.5, 3, 0, 0, -1), hit);
    if (found) hit.fillLWPMicroPolygon({});
    hostServices.vparmFuncs = saved;
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.micropol.context, 5);
    EXPECT_EQ(hit.micropol.sampleIndex, 7);
    EXPECT_EQ(hit.micropol.bounces, 2);
    EXPECT_NEAR(hit.micropol.wPos[0], 0.5, 1e-9); // and the fill's own fields are written
}

// The clip map's value has to be exactly 0.5 and just below it: a hand-made texture table serves
// a fixed value, which no image or procedural of the reference host gives exactly.
double clipValue = 0.0;
double fixedTexture(LWTextureID, LWMicropol* mp, double* value) {
    EXPECT_EQ(mp->txVal, 0.0);
    *value = clipValue;
    return 1.0;
}

TEST_F(ObjectFixture, ClipMapCutsAtHalfAndAbove) {
    triangle();
    host.clipMaps[geometry->item] = reinterpret_cast<LWTextureID>(std::uintptr_t{0x40});
    LWTextureFuncs textures{fixedTexture, nullptr, nullptr};
    LWTextureFuncs* saved = hostServices.textureFuncs;
    hostServices.textureFuncs = &textures;
    struct Case {
        double value;
        bool hit;
    };
    for (const Case c : {Case{0.5, false}, Case{0.49, true}, Case{0.0, true}, Case{1.0, false}}) {
        clipValue = c.value;
        RTreeObjectIntersect hit;
        EXPECT_EQ(query->nearestHit(ray(0.5, 0.5, 3, 0, 0, -1), hit), c.hit) << c.value;
        EXPECT_EQ(query->anyHit(ray(0.5, 0.5, 3, 0, 0, -1)), c.hit) << c.value;
        if (c.hit) {
            EXPECT_TRUE(hit.filled); // the clip test's fill is kept
            EXPECT_NEAR(hit.micropol.wPos[0], 0.5, 1e-9);
        }
    }
    hostServices.textureFuncs = saved;
}

// An instance whose group is one object's query is entered without copying the ray record; its
// answers must be those of the record copied, entered and prepared for the object, bit for bit:
// paths, filters, spot, clip map, for nearest, any and collected hits.
TEST_F(ObjectFixture, InstanceOfAnObjectAnswersAsItsEnteredRecord) {
    triangle();
    const LWItemID light = test::item(0x20000000);
    const LWTextureID clip = reinterpret_cast<LWTextureID>(std::uintptr_t{0x40});
    LWTextureFuncs textures{fixedTexture, nullptr, nullptr};
    LWTextureFuncs* saved = hostServices.textureFuncs;
    hostServices.textureFuncs = &textures;
    const InstanceNode node{{2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 2, 0},
                            {0.5f, 0, 0, -5, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0},
                            0.25};
    const PathId id = 7;
    const RenderInstance instance(id, query.get(), node);

    // The path of the triangle in this instance and in another one.
    InstancePath here, elsewhere;
    here.ids.push(id);
    elsewhere.ids.push(id + 1);
    for (InstancePath* p : {&here, &elsewhere}) {
        p->object = geometry->item;
        p->polygon = &geometry->polygons[0];
    }
    struct Case {
        const char* what;
        bool shadow, fromBelow, checkSidedness, excluded;
        int options;
        const InstancePath* source; // null: from the camera
        double clip;                // < 0: no clip map
        double far;
        bool hits;
    };
    const int receiveAll = shadowOptionSelf | shadowOptionReceive | shadowOptionCast;
    const Case cases[] = {
        {"camera", false, false, true, false, 0, nullptr, -1, 1e14, true},
        {"camera, bounded", false, false, true, false, 0, nullptr, -1, 7.0, true},
        {"camera, beyond reach", false, false, true, false, 0, nullptr, -1, 5.0, false},
        {"leaving the polygon here", false, false, true, false, 0, &here, -1, 1e14, false},
        {"leaving it elsewhere", false, false, true, false, 0, &elsewhere, -1, 1e14, true},
        {"back side unchecked", false, true, false, false, 0, nullptr, -1, 1e14, true},
        {"back side culled", false, true, true, false, 0, nullptr, -1, 1e14, false},
        {"shadow, casting", true, false, true, false, shadowOptionCast, nullptr, -1, 1e14, true},
        {"shadow, not casting", true, false, true, false, shadowOptionSelf, nullptr, -1, 1e14,
         false},
        {"shadow, excluded", true, false, true, true, shadowOptionCast, nullptr, -1, 1e14, false},
        {"shadow from here", true, false, true, false, receiveAll, &here, -1, 1e14, false},
        {"shadow from elsewhere", true, false, true, false, receiveAll, &elsewhere, -1, 1e14, true},
        {"clip map kept", false, false, true, false, 0, nullptr, 0.3, 1e14, true},
        {"clip map cuts", false, false, true, false, 0, nullptr, 0.7, 1e14, false},
    };
    for (const Case& c : cases) {
        host.options[geometry->item] = c.options;
        host.exclusions.clear();
        if (c.excluded) host.exclusions.insert({geometry->item, light});
        host.clipMaps.clear();
        if (c.clip >= 0) host.clipMaps[geometry->item] = clip;
        clipValue = c.clip;

        RayQuery world =
            c.fromBelow ? ray(11, 1, -6, 0, 0, 1, c.far) : ray(11, 1, 6, 0, 0, -1, c.far);
        world.shadowRay = c.shadow;
        world.sourceItem = c.shadow ? light : LWITEM_NULL;
        world.checkSidedness = c.checkSidedness;
        world.spotBase = 0.125;
        world.spotSlope = 0.01;
        if (c.source) world.sourcePath = *c.source;

        RayQuery entered = world;
        enterInstance(entered, id, node);
        const bool prepared = query->prepareRay(entered);

        RTreeObjectIntersect expected, got;
        const bool found = prepared && query->polygons().nearestHit(entered, expected);
        EXPECT_EQ(found, c.hits) << c.what;
        if (found) expected.toWorld(node);
        ASSERT_EQ(instance.nearestHit(world, got), found) << c.what;
        EXPECT_EQ(instance.anyHit(world), prepared && query->polygons().anyHit(entered)) << c.what;
        HitList expectedList, gotList;
        if (prepared) query->polygons().collectHits(expectedList, entered);
        for (std::size_t k = 0; k < expectedList.size(); ++k)
            expectedList[k].toWorld(node);
        instance.collectHits(gotList, world);
        ASSERT_EQ(gotList.size(), expectedList.size()) << c.what;
        if (!found) continue;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.distance),
                  std::bit_cast<std::uint64_t>(expected.distance))
            << c.what;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(gotList[0].distance),
                  std::bit_cast<std::uint64_t>(expectedList[0].distance))
            << c.what;
        EXPECT_TRUE(got.path.ids == expected.path.ids) << c.what;
        EXPECT_EQ(got.path.object, expected.path.object) << c.what;
        EXPECT_EQ(got.path.polygon, expected.path.polygon) << c.what;
        EXPECT_EQ(got.geometry, expected.geometry) << c.what;
        EXPECT_EQ(got.facingFront, expected.facingFront) << c.what;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.spotSize),
                  std::bit_cast<std::uint64_t>(expected.spotSize))
            << c.what;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.spotSlope),
                  std::bit_cast<std::uint64_t>(expected.spotSlope))
            << c.what;
        EXPECT_EQ(got.filled, expected.filled) << c.what;
        if (got.filled) {
            for (int a = 0; a < 3; ++a)
                EXPECT_EQ(got.micropol.wPos[a], expected.micropol.wPos[a]) << c.what;
        }
    }
    hostServices.textureFuncs = saved;

    // A ray that has been through as many levels as the path holds fails on entry, as the push
    // onto its copy would.
    RayQuery deep = ray(11, 1, 6, 0, 0, -1);
    for (int i = 0; i < hardStackCapacity; ++i)
        deep.currentPath.ids.push(static_cast<PathId>(100 + i));
    for (int op = 0; op < 3; ++op) {
        try {
            RTreeObjectIntersect hit;
            HitList list;
            if (op == 0) instance.nearestHit(deep, hit);
            if (op == 1) instance.anyHit(deep);
            if (op == 2) instance.collectHits(list, deep);
            FAIL() << "a full path must fail, operation " << op;
        } catch (const PluginException& e) {
            EXPECT_STREQ(e.message(), "HardStack Full!");
        }
    }
}

} // namespace
} // namespace varnix
