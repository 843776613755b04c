// Mesh access through "LW Object Info 4": scans, positions, polygons and tags, vertex maps per
// point and per polygon, frozen and unfrozen meshes, and bad handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/host/lwmeshes.h"
#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/scene_builder.h"
#include "services_test_support.h"

namespace refhost {
namespace {

using test::service;

// One layer: points 0..3 on a unit square in XY, polygons: triangle 0-1-2 ("Red", part "Top"),
// quad 0-1-2-3 ("Blue"); maps WGHT "w" (points 0 and 2), RGB "c" (every point), TXUV "uv" (every
// point, and a per-polygon value of point 1 on polygon 1), RGBA "a" (point 3).
ObjectMesh testMesh() {
    ObjectMesh mesh;
    MeshLayer& l = mesh.layers.emplace_back();
    l.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    l.polygons.push_back({polygon_type::kFace, {0, 1, 2}, "Red", "Top", 0, 0});
    l.polygons.push_back({polygon_type::kFace, {0, 1, 2, 3}, "Blue", "", 0, 0});
    VertexMap& w = l.vertexMap(vmap_type::kWeight, "w", 1);
    w.pointValues[0] = {0.25f};
    w.pointValues[2] = {0.75f};
    VertexMap& c = l.vertexMap(vmap_type::kRgb, "c", 3);
    for (std::uint32_t i = 0; i < 4; ++i)
        c.pointValues[i] = {0.1f * static_cast<float>(i), 0.2f, 0.3f};
    VertexMap& uv = l.vertexMap(vmap_type::kUv, "uv", 2);
    for (std::uint32_t i = 0; i < 4; ++i)
        uv.pointValues[i] = {float(i), 0.5f};
    uv.polygonValues[{1, 1}] = {9.0f, 8.0f};
    l.vertexMap(vmap_type::kRgba, "a", 4).pointValues[3] = {1, 2, 3, 4};
    return mesh;
}

struct MeshDeleter {
    void operator()(LWMeshInfo* m) const {
        if (m) m->destroy(m);
    }
};
using MeshPtr = std::unique_ptr<LWMeshInfo, MeshDeleter>;

class MeshAccessTest : public ::testing::Test {
protected:
    MeshAccessTest() {
        SceneBuilder b;
        object = b.object("Mesh", testMesh())
                     .key(Channel::PositionX, Key::linear(0.0, 10.0))
                     .key(Channel::PositionX, Key::linear(1.0, 20.0))
                     .scale({2, 2, 2})
                     .id();
        nullItem = b.null("Null").id();
        lightItem = b.light("Light").id();
        b.framesPerSecond(10);
        scene = b.build();
        host = std::make_unique<ServiceHost>(scene);
        objects = service<LWObjectInfo>(LWOBJECTINFO_GLOBAL);
    }

    MeshPtr mesh(ItemId id, int frozen = 0) const {
        return MeshPtr(objects->meshInfo(toItemHandle(id), frozen));
    }

    std::vector<LWPntID> points(LWMeshInfo* m) const {
        std::vector<LWPntID> out;
        m->scanPoints(
            m,
            [](void* d, LWPntID p) {
                static_cast<std::vector<LWPntID>*>(d)->push_back(p);
                return 0;
            },
            &out);
        return out;
    }

    std::vector<LWPolID> polygons(LWMeshInfo* m) const {
        std::vector<LWPolID> out;
        m->scanPolys(
            m,
            [](void* d, LWPolID p) {
                static_cast<std::vector<LWPolID>*>(d)->push_back(p);
                return 0;
            },
            &out);
        return out;
    }

    ItemId object, nullItem, lightItem;
    Scene scene;
    std::unique_ptr<ServiceHost> host;
    const LWObjectInfo* objects = nullptr;
};

TEST_F(MeshAccessTest, ScansVisitFileOrderAndStopOnNonzero) {
    MeshPtr m = mesh(object);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->numPoints(m.get()), 4);
    EXPECT_EQ(m->numPolygons(m.get()), 2);
    EXPECT_EQ(objects->numPoints(toItemHandle(object)), 4);
    EXPECT_EQ(objects->numPolygons(toItemHandle(object)), 2);
    std::vector<LWPntID> pts = points(m.get());
    ASSERT_EQ(pts.size(), 4u);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        LWFVector pos;
        m->pntBasePos(m.get(), pts[i], pos);
        EXPECT_EQ(pos[0], testMesh().layers[0].points[i].x) << i;
        EXPECT_EQ(pos[1], testMesh().layers[0].points[i].y) << i;
    }
    int visited = 0;
    EXPECT_EQ(m->scanPolys(
                  m.get(), [](void* d, LWPolID) { return ++*static_cast<int*>(d) == 1 ? 42 : 0; },
                  &visited),
              42);
    EXPECT_EQ(visited, 1);
}

TEST_F(MeshAccessTest, PolygonsAnswerTypeCornersAndTags) {
    MeshPtr m = mesh(object);
    std::vector<LWPntID> pts = points(m.get());
    std::vector<LWPolID> pols = polygons(m.get());
    ASSERT_EQ(pols.size(), 2u);
    EXPECT_EQ(m->polType(m.get(), pols[0]), LWPOLTYPE_FACE);
    EXPECT_EQ(m->polSize(m.get(), pols[0]), 3);
    EXPECT_EQ(m->polSize(m.get(), pols[1]), 4);
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(m->polVertex(m.get(), pols[1], corner), pts[corner]);
    EXPECT_EQ(m->polVertex(m.get(), pols[0], 3), nullptr);
    EXPECT_EQ(m->polVertex(m.get(), pols[0], -1), nullptr);
    EXPECT_STREQ(m->polTag(m.get(), pols[0], LWPTAG_SURF), "Red");
    EXPECT_STREQ(m->polTag(m.get(), pols[1], LWPTAG_SURF), "Blue");
    EXPECT_STREQ(m->polTag(m.get(), pols[0], LWPTAG_PART), "Top");
    EXPECT_EQ(m->polTag(m.get(), pols[1], LWPTAG_PART), nullptr);
}

TEST_F(MeshAccessTest, OtherPosIsTheWorldPositionAtTheHostsTime) {
    struct Case {
        int frame;
        float x; // world x of point 1 (rest x 1): position x + 2 * 1
    };
    for (Case c : {Case{0, 12.0f}, Case{5, 17.0f}, Case{10, 22.0f}}) {
        host->setFrame(c.frame);
        MeshPtr m = mesh(object);
        LWFVector pos;
        m->pntOtherPos(m.get(), points(m.get())[2], pos); // rest (1, 1, 0)
        EXPECT_FLOAT_EQ(pos[0], c.x) << c.frame;
        EXPECT_FLOAT_EQ(pos[1], 2.0f) << c.frame;
        EXPECT_FLOAT_EQ(pos[2], 0.0f) << c.frame;
        m->pntBasePos(m.get(), points(m.get())[2], pos);
        EXPECT_FLOAT_EQ(pos[0], 1.0f);
    }
}

TEST_F(MeshAccessTest, VertexMapsOfAnyDimensionPerPointAndPerPolygon) {
    MeshPtr m = mesh(object);
    LWMeshInfo* mi = m.get();
    std::vector<LWPntID> p = points(mi);
    std::vector<LWPolID> f = polygons(mi);
    struct Case {
        LWID type;
        const char* name;
        int dimension;
        int point;
        int polygon; // -1: the point's own value (pntVGet)
        bool found;
        std::vector<float> value;
    };
    const Case cases[] = {
        {LWVMAP_WGHT, "w", 1, 0, -1, true, {0.25f}},
        {LWVMAP_WGHT, "w", 1, 1, -1, false, {}},
        {LWVMAP_WGHT, "w", 1, 2, 0, true, {0.75f}}, // no polygon value: the point's own
        {LWVMAP_RGB, "c", 3, 3, -1, true, {0.3f, 0.2f, 0.3f}},
        {LWVMAP_TXUV, "uv", 2, 1, -1, true, {1.0f, 0.5f}},
        {LWVMAP_TXUV, "uv", 2, 1, 1, true, {9.0f, 8.0f}}, // discontinuous value
        {LWVMAP_TXUV, "uv", 2, 1, 0, true, {1.0f, 0.5f}}, // other polygon: the point's own
        {LWVMAP_RGBA, "a", 4, 3, -1, true, {1, 2, 3, 4}},
        {LWVMAP_RGBA, "a", 4, 0, 1, false, {}},
    };
    for (const Case& c : cases) {
        LWVMapID map = mi->pntVLookup(mi, c.type, c.name);
        ASSERT_NE(map, nullptr) << c.name;
        EXPECT_EQ(mi->pntVSelect(mi, map), c.dimension) << c.name;
        float v[4] = {-1, -1, -1, -1};
        int found = c.polygon < 0 ? mi->pntVGet(mi, p[c.point], v)
                                  : mi->pntVPGet(mi, p[c.point], f[c.polygon], v);
        EXPECT_EQ(found != 0, c.found) << c.name << " point " << c.point;
        for (std::size_t i = 0; i < c.value.size(); ++i)
            EXPECT_FLOAT_EQ(v[i], c.value[i]) << c.name << " point " << c.point << " [" << i << "]";
        // The explicit reads agree with the selected ones.
        float w[4] = {-1, -1, -1, -1};
        int explicitFound = c.polygon < 0 ? mi->pntVIDGet(mi, p[c.point], w, map)
                                          : mi->pntVPIDGet(mi, p[c.point], f[c.polygon], w, map);
        EXPECT_EQ(explicitFound, found);
    }
    EXPECT_EQ(mi->pntVLookup(mi, LWVMAP_WGHT, "c"), nullptr); // name of another type
    EXPECT_EQ(mi->pntVLookup(mi, LWVMAP_WGHT, nullptr), nullptr);
}

TEST_F(MeshAccessTest, FrozenMeshIsTheRenderMeshAndUnfrozenTheCage) {
    // A cage of faces freezes to itself.
    MeshPtr cage = mesh(object, 0), frozen = mesh(object, 1);
    EXPECT_EQ(frozen->numPoints(frozen.get()), cage->numPoints(cage.get()));
    EXPECT_EQ(frozen->numPolygons(frozen.get()), cage->numPolygons(cage.get()));

    // A subdivision cage: the unfrozen record shows the cage, the frozen one what the scene
    // renders at the object's render level.
    SceneBuilder b;
    ObjectMesh patch = unitCube();
    for (MeshPolygon& p : patch.layers[0].polygons)
        p.type = polygon_type::kSubd;
    ItemId id = b.object("Patch", patch).id();
    Scene s = b.build();
    ServiceHost patchHost(s);
    MeshPtr unfrozenPatch(objects->meshInfo(toItemHandle(id), 0));
    MeshPtr frozenPatch(objects->meshInfo(toItemHandle(id), 1));
    ASSERT_TRUE(unfrozenPatch && frozenPatch);
    EXPECT_EQ(unfrozenPatch->numPoints(unfrozenPatch.get()), 8);
    EXPECT_EQ(unfrozenPatch->numPolygons(unfrozenPatch.get()), 6);
    auto render = frozenMesh(*s.item(id));
    EXPECT_EQ(frozenPatch->numPoints(frozenPatch.get()), static_cast<int>(render->points.size()));
    EXPECT_EQ(frozenPatch->numPolygons(frozenPatch.get()),
              static_cast<int>(render->polygons.size()));
    std::vector<LWPolID> pols = polygons(unfrozenPatch.get());
    EXPECT_EQ(unfrozenPatch->polType(unfrozenPatch.get(), pols[0]), LWPOLTYPE_SUBD);
}

TEST_F(MeshAccessTest, ItemsWithoutAMeshHaveNone) {
    EXPECT_EQ(objects->meshInfo(toItemHandle(nullItem), 0), nullptr);
    EXPECT_EQ(objects->meshInfo(toItemHandle(lightItem), 1), nullptr);
    EXPECT_EQ(objects->meshInfo(LWITEM_NULL, 0), nullptr);
    EXPECT_EQ(objects->meshInfo(toItemHandle(0x10000077), 0), nullptr);
    EXPECT_EQ(objects->numPoints(toItemHandle(nullItem)), 0);
}

TEST_F(MeshAccessTest, BadElementHandlesAnswerNullOrZero) {
    MeshPtr m = mesh(object);
    LWMeshInfo* mi = m.get();
    const LWPntID badPoints[] = {nullptr, reinterpret_cast<LWPntID>(std::uintptr_t{5}),
                                 reinterpret_cast<LWPntID>(~std::uintptr_t{0})};
    const LWPolID badPolygons[] = {nullptr, reinterpret_cast<LWPolID>(std::uintptr_t{3})};
    LWVMapID weight = mi->pntVLookup(mi, LWVMAP_WGHT, "w");
    mi->pntVSelect(mi, weight);
    for (LWPntID p : badPoints) {
        LWFVector pos = {7, 7, 7};
        mi->pntBasePos(mi, p, pos);
        EXPECT_EQ(pos[0], 0.0f);
        mi->pntOtherPos(mi, p, pos);
        EXPECT_EQ(pos[0], 0.0f);
        float v = 7;
        EXPECT_EQ(mi->pntVGet(mi, p, &v), 0);
        EXPECT_EQ(mi->pntVPGet(mi, p, polygons(mi)[0], &v), 0);
    }
    for (LWPolID f : badPolygons) {
        EXPECT_EQ(mi->polSize(mi, f), 0);
        EXPECT_EQ(mi->polType(mi, f), 0u);
        EXPECT_EQ(mi->polVertex(mi, f, 0), nullptr);
        EXPECT_EQ(mi->polTag(mi, f, LWPTAG_SURF), nullptr);
    }
    // A map handle the mesh does not have is refused, and selecting it deselects.
    EXPECT_EQ(mi->pntVSelect(mi, reinterpret_cast<LWVMapID>(std::uintptr_t{16})), 0);
    float v = 7;
    EXPECT_EQ(mi->pntVGet(mi, points(mi)[0], &v), 0);
    EXPECT_EQ(mi->pntVIDGet(mi, points(mi)[0], &v, nullptr), 0);
    EXPECT_EQ(mi->scanPoints(mi, nullptr, nullptr), 0);
    EXPECT_EQ(mi->numPoints(nullptr), 0);
}

} // namespace
} // namespace refhost
