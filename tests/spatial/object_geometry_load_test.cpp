// The geometry cache reading a scene through the reference host's services: mesh, surfaces found
// under the stripped item name, their sidedness and smoothing, the groups and the item's axes.
#include "spatial/object_geometry_cache.h"

#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/support/reference_host_binding.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnix {
namespace {

struct LoadFixture : ::testing::Test {
    std::unique_ptr<refhost::Scene> scene;
    std::unique_ptr<refhost::ServiceHost> host;
    LWItemID rock = nullptr;

    void start(bool raytracedRefraction) {
        refhost::ObjectMesh mesh = refhost::unitCube(2.0, "Stone");
        refhost::Surface& glass = mesh.ensureSurface("Glass");
        glass.setScalar(refhost::surface_channel::kTransparency, 0.5);
        glass.setScalar(refhost::surface_channel::kIor, 1.33);
        glass.options[refhost::surface_channel::kRefractionOptions] = 1;
        glass.options[refhost::surface_channel::kSidedness] = 3;
        mesh.surface("Stone")->setScalar(refhost::surface_channel::kSmoothingAngle, 1.0);
        mesh.layers[0].polygons[0].surface = "Glass";
        // A second object with its own "Glass" that must not be picked for the rock.
        refhost::ObjectMesh other = refhost::unitCube(1.0, "Glass");
        refhost::SceneBuilder b;
        b.object("Decoy").mesh(other);
        const refhost::ItemId id = b.object("Rock:Layer1 (2)").mesh(mesh).scale({2, 2, 2});
        scene = std::make_unique<refhost::Scene>(b.build());
        scene->render.rayTraceRefraction = raytracedRefraction;
        host = std::make_unique<refhost::ServiceHost>(*scene);
        rock = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
        test::bindReferenceHostServices();
    }
    void TearDown() override {
        resetHostServices();
        host.reset();
        scene.reset();
    }
};

TEST_F(LoadFixture, ReadsMeshSurfacesAndAxes) {
    start(true);
    test::FakeObjectHost objects;
    ObjectGeometryCache cache(objects);
    const ObjectGeometry& g = cache.load(rock);
    ASSERT_EQ(g.pointCount, 8);
    ASSERT_EQ(g.polygonCount, 6);
    EXPECT_TRUE(g.polygonsBuilt);
    const auto* functions = hostServices.surfaceFuncs;
    EXPECT_STREQ(functions->name(g.polygons[0].surface), "Glass");
    EXPECT_STREQ(functions->sceneObject(g.polygons[0].surface), "Rock");
    EXPECT_TRUE(g.polygons[0].doubleSided);
    EXPECT_FALSE(g.polygons[1].doubleSided);
    EXPECT_TRUE(g.polygons[1].smoothed);
    EXPECT_NEAR(g.objectToWorld[0][0], 2.0, 1e-9);
    EXPECT_NEAR(g.worldToObject[1][1], 0.5, 1e-9);

    const auto groups = cache.buildGroups(g);
    ASSERT_NE(groups[0], nullptr); // five stone faces
    EXPECT_NE(groups[1], nullptr); // glass with IOR 1.33 under traced refraction
    EXPECT_EQ(groups[2], nullptr);
    cache.clear();
    EXPECT_EQ(cache.geometryCount(), 0u);
}

TEST_F(LoadFixture, GlassIsSeeThroughWithoutTracedRefraction) {
    start(false);
    test::FakeObjectHost objects;
    ObjectGeometryCache cache(objects);
    const auto groups = cache.buildGroups(cache.load(rock));
    EXPECT_EQ(groups[1], nullptr);
    EXPECT_NE(groups[2], nullptr);
}

TEST_F(LoadFixture, ItemWithoutMeshLeavesTheGeometryEmpty) {
    start(true);
    test::FakeObjectHost objects;
    ObjectGeometryCache cache(objects);
    const ObjectGeometry& g = cache.load(reinterpret_cast<LWItemID>(std::uintptr_t{0x10000099}));
    EXPECT_EQ(g.polygonCount, 0);
    const auto groups = cache.buildGroups(g);
    EXPECT_EQ(groups[0], nullptr);
}

} // namespace
} // namespace varnix
