#include "refhost/scene/object_mesh.h"

#include <gtest/gtest.h>

#include "refhost/subdiv/frozen_mesh.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene.h"

namespace refhost {
namespace {

Vec3 at(const MeshLayer& l, std::uint32_t i) {
    return {l.points[i].x, l.points[i].y, l.points[i].z};
}

// The host's face normal direction: (P[last] - P[1]) x (P[0] - P[1]).
Vec3 faceNormal(const MeshLayer& l, const MeshPolygon& p) {
    Vec3 p0 = at(l, p.vertices[0]), p1 = at(l, p.vertices[1]), pl = at(l, p.vertices.back());
    return cross(pl - p1, p0 - p1);
}

TEST(MeshFactory, CubeFacesPointOutwards) {
    ObjectMesh mesh = unitCube();
    const MeshLayer* l = mesh.layer(1);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->points.size(), 8u);
    ASSERT_EQ(l->polygons.size(), 6u);
    for (const MeshPolygon& p : l->polygons) {
        Vec3 c{};
        for (std::uint32_t v : p.vertices)
            c = c + at(*l, v);
        Vec3 n = faceNormal(*l, p);
        EXPECT_GT(n.x * c.x + n.y * c.y + n.z * c.z, 0.0);
        EXPECT_EQ(p.surface, "Default");
    }
    EXPECT_NE(mesh.surface("Default"), nullptr);
}

TEST(MeshFactory, GridFacesUp) {
    ObjectMesh mesh = gridMesh(3, 2, 2.0);
    const MeshLayer& l = mesh.layers[0];
    ASSERT_EQ(l.points.size(), 6u);
    ASSERT_EQ(l.polygons.size(), 2u);
    EXPECT_EQ(at(l, 0), (Vec3{-2, 0, -1}));
    EXPECT_EQ(at(l, 5), (Vec3{2, 0, 1}));
    for (const MeshPolygon& p : l.polygons) {
        Vec3 n = faceNormal(l, p);
        EXPECT_GT(n.y, 0.0);
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.z, 0.0);
    }
    EXPECT_TRUE(gridMesh(0, 5).layers[0].points.empty());
    EXPECT_TRUE(gridMesh(1, 5).layers[0].polygons.empty());
}

TEST(VertexMap, SparseValuesAndPerPolygonOverride) {
    MeshLayer l;
    VertexMap& m = l.vertexMap(vmap_type::kUv, "UV", 2);
    m.pointValues[3] = {0.5f, 0.25f};
    m.polygonValues[{3, 7}] = {1.0f, 0.0f};
    EXPECT_EQ(&l.vertexMap(vmap_type::kUv, "UV", 2), &m); // found, not added twice
    EXPECT_EQ(l.findVertexMap(vmap_type::kWeight, "UV"), nullptr);
    EXPECT_EQ(m.value(2), nullptr);
    EXPECT_EQ((*m.value(3))[0], 0.5f);
    EXPECT_EQ((*m.value(3, 7))[0], 1.0f);
    EXPECT_EQ((*m.value(3, 8))[0], 0.5f);
    EXPECT_EQ(fourCCText(vmap_type::kRgb), "RGB ");
}

TEST(Surface, DefaultsEnvelopesAndTextures) {
    namespace sc = surface_channel;
    Surface s = Surface::withDefaults("Skin");
    EXPECT_EQ(s.scalar(sc::kDiffuse, 0), 1.0);
    EXPECT_EQ(s.scalar(sc::kIor, 0), 1.0);
    EXPECT_EQ(s.scalar("NoSuchChannel", 0, -1.0), -1.0);
    EXPECT_EQ(s.option(sc::kSidedness), 1);
    Envelope env;
    env.setKey(Key::linear(0, 0));
    env.setKey(Key::linear(1, 1));
    s.channel(sc::kTransparency)->envelopes[0] = env;
    EXPECT_DOUBLE_EQ(s.scalar(sc::kTransparency, 0.5), 0.5);
    EXPECT_FALSE(s.hasTexture(sc::kBaseColor));
    s.blocks.push_back({fourCC("PROC"), sc::kBaseColor, "\x80", true, {}});
    EXPECT_TRUE(s.hasTexture(sc::kBaseColor));
}

TEST(FrozenMesh, LayersOfOneFileAndPatches) {
    auto mesh = std::make_shared<ObjectMesh>(unitCube());
    MeshLayer second = gridMesh(2, 2).layers[0];
    second.number = 2;
    second.parent = 1;
    second.polygons[0].type = polygon_type::kSubd;
    mesh->layers.push_back(second);

    Scene s;
    Item& a = s.addObject("Cube:Layer1", mesh, 1);
    Item& b = s.addObject("Cube:Layer2", mesh, 2);
    Item& missing = s.addObject("Cube:Layer9", mesh, 9);
    Item& null = s.addNull("Null");
    EXPECT_EQ(frozenMesh(a).get(), mesh->layer(1));
    EXPECT_FALSE(mesh->layer(1)->hasPatches());
    EXPECT_TRUE(mesh->layer(2)->hasPatches());
    // Patches freeze through freezeSubdivisionPatches: one open quad at level 2 is a 5 x 5 grid.
    ASSERT_NE(frozenMesh(b, 2), nullptr);
    EXPECT_EQ(frozenMesh(b, 2)->points.size(), 25u);
    EXPECT_EQ(frozenMesh(missing), nullptr);
    EXPECT_EQ(frozenMesh(null), nullptr);
    // The layer keeps its file alive.
    auto layer = cageMesh(a);
    mesh.reset();
    a.object.mesh.reset();
    b.object.mesh.reset();
    missing.object.mesh.reset();
    EXPECT_EQ(layer->points.size(), 8u);
}

} // namespace
} // namespace refhost
