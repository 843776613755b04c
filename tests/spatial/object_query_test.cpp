#include "spatial/object_query.h"

#include "tests/spatial/fake_object_host.h"
#include "tests/spatial/spatial_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace varnix {
namespace {

using test::BoxObject;
using test::item;
using test::makeBox;

struct ObjectQueryFixture : ::testing::Test {
    const LWItemID object = item(0x10000004), light = item(0x20000000);
    const LWTextureID clip = reinterpret_cast<LWTextureID>(std::uintptr_t{0x1234});
    test::FakeObjectHost host;
    BoxObject* polygons = nullptr; // owned by the query
    std::unique_ptr<ObjectQuery> query;
    int geometry = 0; // stands for the cached geometry record

    void SetUp() override {
        auto search = std::make_unique<BoxObject>(makeBox(-1, -1, -1, 1, 1, 1));
        polygons = search.get();
        query = std::make_unique<ObjectQuery>(
            std::move(search), reinterpret_cast<const ObjectGeometry*>(&geometry), object, host);
        host.clipMaps[object] = clip;
    }

    RayQuery ray(bool shadow) const {
        const double o[3] = {0, 0, -5}, d[3] = {0, 0, 1};
        RayQuery r = makeRay(o, d);
        r.shadowRay = shadow;
        r.sourceItem = shadow ? light : LWITEM_NULL;
        return r;
    }
};

TEST_F(ObjectQueryFixture, PreparesTheRayForTheObject) {
    EXPECT_EQ(query->box.max[0], 1.0f);
    test::TestHit hit;
    const RayQuery camera = ray(false);
    ASSERT_TRUE(query->nearestHit(camera, hit));
    EXPECT_EQ(hit.distance, 4.0);
    const RayQuery& seen = polygons->lastRay;
    EXPECT_EQ(seen.searchObject, static_cast<const void*>(&geometry));
    EXPECT_EQ(seen.clipMap, clip);
    EXPECT_EQ(seen.currentPath.object, object);
    EXPECT_EQ(camera.currentPath.object, LWITEM_NULL) << "the caller's ray is not changed";
}

TEST_F(ObjectQueryFixture, ShadowRaysNeedACastingObject) {
    // A light's ray (no source object) is blocked only by objects that cast shadows; a rejected
    // object is not searched at all.
    host.options[object] = shadowOptionSelf | shadowOptionReceive;
    HitList list;
    EXPECT_FALSE(query->anyHit(ray(true)));
    query->collectHits(list, ray(true));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(polygons->calls, 0);

    EXPECT_TRUE(query->anyHit(ray(false))) << "camera rays ignore shadow options";

    host.options[object] = shadowOptionCast;
    EXPECT_TRUE(query->anyHit(ray(true)));
    host.exclusions.insert({object, light});
    EXPECT_FALSE(query->anyHit(ray(true)));
}

} // namespace
} // namespace varnix
