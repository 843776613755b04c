// "Scene Objects 4": the scene's object files and the vertex maps of all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwmeshes.h"
#include "refhost/scene/scene_builder.h"
#include "services_test_support.h"

namespace refhost {
namespace {

// Two items show one rock mesh (two layers); a third shows a grid; a null shows none.
class SceneObjectsTest : public ::testing::Test {
protected:
    SceneObjectsTest() {
        auto rock = std::make_shared<ObjectMesh>(unitCube(1.0, "Stone"));
        rock->layers.push_back(rock->layers[0]);
        rock->layers[1].number = 2;
        rock->layers[1].name = "Moss";
        rock->layers[1].pivot = {0, 1, 0};
        rock->layers[0].vertexMap(LWVMAP_WGHT, "Density", 1).pointValues[0] = {1.0f};
        rock->layers[1].vertexMap(LWVMAP_WGHT, "Density", 1).pointValues[1] = {0.5f};
        rock->layers[1].vertexMap(LWVMAP_TXUV, "UV", 2);
        ObjectMesh grid = gridMesh(2, 2);
        grid.layers[0].vertexMap(LWVMAP_WGHT, "Height", 1);
        SceneBuilder b;
        b.null("Empty");
        b.object("Rock").mesh(rock, 1);
        b.object("Rock:Moss").mesh(rock, 2);
        b.object("Grid", grid);
        scene = b.build();
        host = std::make_unique<ServiceHost>(scene);
        so = test::service<LWSceneObjects>(LWSCENEOBJECTS_GLOBAL);
    }

    Scene scene;
    std::unique_ptr<ServiceHost> host;
    const LWSceneObjects* so = nullptr;
};

TEST_F(SceneObjectsTest, ObjectsAreTheDistinctMeshes) {
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->numObjects(), 2);
    EXPECT_STREQ(so->userName(0), "Rock");
    EXPECT_STREQ(so->userName(1), "Grid");
    EXPECT_EQ(so->numLayers(0), 2);
    EXPECT_EQ(so->numPoints(0), 16);
    EXPECT_EQ(so->numPolys(1), 1);
    EXPECT_EQ(so->numSurfaces(0), 1);
    EXPECT_STREQ(so->surfaceName(0, 0), "Stone");
    EXPECT_EQ(so->layerExists(0, 2), 1);
    EXPECT_EQ(so->layerExists(0, 3), 0);
    EXPECT_STREQ(so->layerName(0, 2), "Moss");
    LWFVector pivot;
    so->pivotPoint(0, 2, pivot);
    EXPECT_EQ(pivot[1], 1.0f);
    LWMeshInfo* m = so->layerMesh(0, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numPoints(m), 8);
    m->destroy(m);
}

TEST_F(SceneObjectsTest, VertexMapsOfTheWholeSceneEachNameOnce) {
    EXPECT_EQ(so->numVMaps(LWVMAP_WGHT), 2);
    EXPECT_STREQ(so->vmapName(LWVMAP_WGHT, 0), "Density");
    EXPECT_STREQ(so->vmapName(LWVMAP_WGHT, 1), "Height");
    EXPECT_EQ(so->vmapName(LWVMAP_WGHT, 2), nullptr);
    EXPECT_EQ(so->vmapDim(LWVMAP_TXUV, 0), 2);
    EXPECT_EQ(so->vmapType(0), LWVMAP_WGHT);
    EXPECT_EQ(so->vmapType(1), LWVMAP_TXUV);
    EXPECT_EQ(so->vmapType(3), 0u);
    EXPECT_EQ(so->numVMaps(LWVMAP_RGB), 0);
}

TEST_F(SceneObjectsTest, OutOfRangeAnswersNullOrZero) {
    for (int bad : {-1, 2, 1000}) {
        EXPECT_EQ(so->filename(bad), nullptr);
        EXPECT_EQ(so->numPoints(bad), 0);
        EXPECT_EQ(so->surfaceName(bad, 0), nullptr);
        EXPECT_EQ(so->layerMesh(bad, 1), nullptr);
    }
    EXPECT_EQ(so->surfaceName(0, 5), nullptr);
    EXPECT_EQ(so->vmapName(LWVMAP_WGHT, -1), nullptr);
}

} // namespace
} // namespace refhost
