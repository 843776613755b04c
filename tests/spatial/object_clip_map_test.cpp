// The clip map end to end: an object's clip map from the reference host (a checkerboard
// procedural), the geometry cache's query, the polygon step filling the micro-polygon and the
// host's texture deciding, per hit, whether the surface is cut away there.
#include "spatial/object_geometry_cache.h"

#include "framework/host/lwrender.h"
#include "framework/host/lwtxtr.h"
#include "framework/host_services.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/services/service_host.h"
#include "spatial/ray_query.h"
#include "spatial/rtree_object_intersect.h"
#include "tests/spatial/fake_object_host.h"
#include "tests/support/reference_host_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace varnix {
namespace {

TEST(ObjectClipMap, CheckerboardCutsEveryOtherCellOfAFace) {
    refhost::SceneBuilder b;
    refhost::ItemBuilder plate = b.object("Plate").mesh(refhost::unitCube(2.0, "Stone"));
    const refhost::ItemId id = plate.id();
    refhost::TextureLayer checker;
    checker.kind = refhost::TextureLayer::Kind::Procedural;
    checker.procedure = "Checkerboard";
    checker.mapping.size = {0.5, 0.5, 0.5};
    plate.item().object.clipMap = checker;
    refhost::Scene scene = b.build();
    refhost::ServiceHost host(scene);

    test::bindReferenceHostServices();

    const auto item = reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
    test::FakeObjectHost objects;
    objects.clipMaps[item] = hostServices.objectInfo->clipMap(item);
    ASSERT_NE(objects.clipMaps[item], nullptr);
    ObjectGeometryCache cache(objects);
    const auto groups = cache.buildGroups(cache.load(item));
    ASSERT_NE(groups[0], nullptr);

    // Rays along +z at the centres of the 0.5 m cells of the front face (z = -1); the cell whose
    // corner sums are odd has mask 1 and is cut, and the cube's single-sided back is culled.
    int cut = 0, kept = 0;
    for (double x = -0.75; x < 1.0; x += 0.5) {
        for (double y = -0.75; y < 1.0; y += 0.5) {
            const double origin[3] = {x, y, -5.0}, direction[3] = {0.0, 0.0, 1.0};
            RTreeObjectIntersect hit;
            const bool found = groups[0]->nearestHit(makeRay(origin, direction), hit);
            const long cells = std::lround(std::floor(x / 0.5) + std::floor(y / 0.5) - 2.0);
            const bool odd = (cells % 2) != 0;
            EXPECT_EQ(found, !odd) << "cell at " << x << ", " << y;
            if (found) {
                EXPECT_NEAR(hit.distance, 4.0, 1e-9);
            }
            (odd ? cut : kept) += 1;
        }
    }
    EXPECT_EQ(cut, 8);
    EXPECT_EQ(kept, 8);
    resetHostServices();
}

} // namespace
} // namespace varnix
