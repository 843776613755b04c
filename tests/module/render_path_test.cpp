// The render path of the whole module, driven the way the host drives it: a reference-host session
// on the module linked into this test (as `varnix nodes` runs it) creates the instancers and the
// volumetric handler, the test calls the volumetric handler's newTime and cleanup through the
// session, and then asks the module's three instance sets about rays whose answers are worked out
// by hand from the scene.
#include "distribution/instance_lists.h"
#include "framework/host/lwhandler.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"
#include "render/render_state.h"
#include "spatial/representative_cache.h"
#include "spatial/rtree_object_intersect.h"
#include "spatial/surface_query.h"
#include "tests/support/host_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace varnix {
namespace {

using test::handleOf;

// A plug-in's saved block with no chunk in it: every setting at its default.
constexpr const char* kFresh = "{ PLUG\n}\n";

// A scene with instancers and the scene's volumetric handler, served to the in-process module.
class RenderSession {
public:
    refhost::SceneBuilder builder;

    void start() {
        builder.plugin(LWVOLUMETRIC_HCLASS, "Varnix", kFresh);
        refhost::SessionOptions options;
        options.inProcessModule = &_mod_descrip;
        session_ = std::make_unique<refhost::HostSession>(builder.build(), "render_path.lws",
                                                          options);
        session_->attachInstances();
    }
    // The instancer behind the n-th attached custom object (attach order).
    OstrelInstanceObject& instancer(std::size_t n = 0) {
        std::size_t seen = 0;
        for (refhost::AttachedPlugin& p : session_->plugins())
            if (p.className == LWCUSTOMOBJ_HCLASS && seen++ == n)
                return *static_cast<OstrelInstanceObject*>(
                    static_cast<LWPPlugin*>(p.instance.get()));
        throw std::out_of_range("no such instancer");
    }
    refhost::Instance& volumetric() {
        for (refhost::AttachedPlugin& p : session_->plugins())
            if (p.className == LWVOLUMETRIC_HCLASS) return p.instance;
        throw std::out_of_range("no volumetric handler");
    }
    // The host's newTime for `frame`, as a render pass starts.
    void newTime(int frame = 0) {
        session_->host().setFrame(frame);
        ASSERT_EQ(volumetric().newTime(frame, session_->host().time()), nullptr);
    }
    void cleanup() { volumetric().cleanup(); }
    // The texts the module showed, in order.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const refhost::CapturedMessage& m : session_->messages().messages())
            texts.push_back(m.line2);
        return texts;
    }
    refhost::HostSession& session() { return *session_; }

private:
    std::unique_ptr<refhost::HostSession> session_;
};

// A camera ray from (x, 5, z) straight down.
RayQuery down(double x, double z) {
    const double origin[3] = {x, 5, z}, direction[3] = {0, -1, 0};
    return makeRay(origin, direction);
}

// The nearest distance the opaque set finds, or -1.
double nearest(const RayQuery& ray) {
    RTreeObjectIntersect hit;
    return opaqueSet && opaqueSet->nearestHit(ray, hit) ? hit.distance : -1.0;
}

constexpr double kTolerance = 1e-6;

// A cube of edge 0.5 at the origin, cloned onto a grid of two points at x = -2 and x = 2: the
// instances' top faces stand at y = 0.25, so a ray down from y = 5 over a point meets one at
// distance 4.75.
struct TwoPointScene : RenderSession {
    refhost::ItemId cube = 0, grid = 0;

    TwoPointScene() {
        cube = builder.object("Cube", refhost::unitCube(0.5));
        grid = builder.object("Grid", refhost::gridMesh(2, 1, 4.0)).plugin(LWCUSTOMOBJ_HCLASS,
                                                                           "Varnix", kFresh);
    }
    void point(refhost::ItemId object) {
        instancer().representatives[0].object = handleOf(object);
    }
};

TEST(RenderPath, NewTimeBuildsTheSetsOfEveryInstanceAndCleanupReleasesThem) {
    TwoPointScene s;
    s.start();
    s.point(s.cube);
    s.newTime();
    ASSERT_NE(opaqueSet, nullptr);
    const auto* tree = dynamic_cast<const InstanceTree*>(opaqueSet->root());
    ASSERT_NE(tree, nullptr) << "two instances make a tree";
    EXPECT_EQ(tree->tree().elementCount(), 2);
    EXPECT_NEAR(nearest(down(-2, 0)), 4.75, kTolerance);
    EXPECT_NEAR(nearest(down(2, 0.2)), 4.75, kTolerance);
    EXPECT_EQ(nearest(down(0, 0)), -1.0);
    EXPECT_EQ(refractiveSet->root(), nullptr);
    EXPECT_EQ(seeThroughSet->root(), nullptr);
    EXPECT_EQ(representativeCache().entryCount(), 1u);

    s.cleanup();
    EXPECT_EQ(opaqueSet, nullptr);
    EXPECT_EQ(representativeCache().entryCount(), 0u);
    EXPECT_EQ(nearest(down(-2, 0)), -1.0);
    s.newTime(); // the same time after cleanup: built again
    EXPECT_NEAR(nearest(down(-2, 0)), 4.75, kTolerance);
}

TEST(RenderPath, ANewSceneNeverSeesTheSetsOfAnEarlierOne) {
    {
        TwoPointScene first;
        first.start();
        first.point(first.cube);
        first.newTime();
        EXPECT_NEAR(nearest(down(-2, 0)), 4.75, kTolerance);
    } // the host drops the scene without a cleanup (an aborted render)
    RenderSession second;
    const refhost::ItemId cube = second.builder.object("Cube", refhost::unitCube(0.5));
    second.builder.null("Spot").position({7, 0, 0}).plugin(LWCUSTOMOBJ_HCLASS, "Varnix", kFresh);
    second.start();
    second.instancer().representatives[0].object = handleOf(cube);
    second.newTime(); // the same time as the first scene's sets
    EXPECT_EQ(nearest(down(-2, 0)), -1.0);
    EXPECT_NEAR(nearest(down(7, 0)), 4.75, kTolerance);
}

TEST(RenderPath, TheInstancesFollowTheFrame) {
    TwoPointScene s;
    s.builder.scene().framesPerSecond = 24.0;
    // The grid moves 24 units along z over 24 frames.
    refhost::ItemBuilder(s.builder, s.grid)
        .key(refhost::Channel::PositionZ, 0.0, 0.0)
        .key(refhost::Channel::PositionZ, 1.0, 24.0);
    s.start();
    s.point(s.cube);
    s.newTime(0);
    EXPECT_NEAR(nearest(down(2, 0)), 4.75, kTolerance);
    s.newTime(24);
    EXPECT_EQ(nearest(down(2, 0)), -1.0);
    EXPECT_NEAR(nearest(down(2, 24)), 4.75, 1e-5);
}

TEST(RenderPath, ADisabledVarnixEntryOnTheItemRendersNothingEvenBesideAnEnabledOne) {
    TwoPointScene s;
    refhost::Item& grid = *s.builder.scene().item(s.grid);
    grid.plugins.push_back(grid.plugins.front()); // a second Varnix instancer on the grid
    grid.plugins.front().enabled = false;
    s.start();
    s.point(s.cube);
    s.instancer(1).representatives[0].object = handleOf(s.cube);
    s.newTime();
    EXPECT_EQ(opaqueSet->root(), nullptr);
    EXPECT_EQ(nearest(down(-2, 0)), -1.0);
}

TEST(RenderPath, ADeletedRepresentativeIsRepointedToTheScenesFirstObject) {
    TwoPointScene s;
    s.start();
    s.instancer().representatives[0].object = handleOf(0x10000099); // no such item
    s.newTime();
    EXPECT_EQ(s.instancer().representatives[0].object, handleOf(s.cube)); // the first object
    EXPECT_NEAR(nearest(down(-2, 0)), 4.75, kTolerance);
}

TEST(RenderPath, TwoRepresentativesOfOneObjectShareOneCacheEntry) {
    TwoPointScene s;
    s.start();
    OstrelInstanceObject& instancer = s.instancer();
    instancer.representatives.resize(2);
    instancer.representatives[0].object = handleOf(s.cube);
    instancer.representatives[1].object = handleOf(s.cube);
    s.newTime();
    EXPECT_EQ(representativeCache().entryCount(), 1u);
    EXPECT_EQ(representativeCache().geometryCount(), 1u);
    EXPECT_NEAR(nearest(down(-2, 0)), 4.75, kTolerance);
    EXPECT_NEAR(nearest(down(2, 0)), 4.75, kTolerance);
}

TEST(RenderPath, ANullWithObjectChildrenClonesAllOfThem) {
    TwoPointScene s;
    const refhost::ItemId pair = s.builder.null("Pair");
    s.builder.object("Upper", refhost::unitCube(0.5)).parent(pair).position({0, 1, 0});
    s.builder.object("Lower", refhost::unitCube(0.5)).parent(pair);
    s.start();
    s.point(pair);
    s.newTime();
    // Both cubes in every instance: the upper one's top is at 1.25.
    EXPECT_NEAR(nearest(down(-2, 0)), 3.75, kTolerance);
    HitList hits;
    opaqueSet->collectHits(hits, down(2, 0));
    EXPECT_EQ(hits.size(), 2u) << "the top faces of both cubes (their bottoms face away)";
    EXPECT_EQ(representativeCache().geometryCount(), 3u); // the null and its two children
}

TEST(RenderPath, ARepresentativeWithoutPolygonsRendersNoInstance) {
    TwoPointScene s;
    const refhost::ItemId empty = s.builder.null("Empty");
    s.start();
    s.point(empty);
    InstanceLists nodes;
    s.instancer().buildNodes(nodes);
    EXPECT_EQ(nodes.size(), 2u) << "its nodes are still built";
    s.newTime();
    EXPECT_EQ(opaqueSet->root(), nullptr);
}

TEST(RenderPath, TheInstancerOrItsParentAsItsOwnRepresentative) {
    // A 4 x 4 quad at y = 0 with a point at each corner: each instance is the quad itself moved
    // by (+-2, 0, +-2), so together they cover x and z in [-4, 4] once, and a ray down over
    // (-3.9, -3.9) meets exactly one of them, at distance 5.
    for (bool parent : {false, true}) {
        SCOPED_TRACE(parent ? "the instancer's parent" : "the instancer itself");
        RenderSession s;
        const refhost::ItemId holder = s.builder.null("Holder");
        const refhost::ItemId floor =
            s.builder.object("Floor", refhost::gridMesh(2, 2, 4.0)).plugin(LWCUSTOMOBJ_HCLASS,
                                                                           "Varnix", kFresh);
        refhost::ItemBuilder(s.builder, floor).parent(holder);
        s.start();
        s.instancer().representatives[0].object = handleOf(parent ? holder : floor);
        s.newTime();
        const auto* tree = dynamic_cast<const InstanceTree*>(opaqueSet->root());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->tree().elementCount(), 4);
        EXPECT_NEAR(nearest(down(-3.9, -3.9)), 5.0, kTolerance);
        EXPECT_NEAR(nearest(down(3.9, 0.1)), 5.0, kTolerance);
        EXPECT_EQ(nearest(down(4.1, 0)), -1.0);
    }
}

TEST(RenderPath, ScalesBeyondFloatRangeGiveNoInstanceAndNoHit) {
    TwoPointScene s;
    s.start();
    s.point(s.cube);
    for (double& v : s.instancer().representatives[0].scaleMin)
        v = 1e200;
    for (double& v : s.instancer().representatives[0].scaleMax)
        v = 1e200;
    s.newTime();
    EXPECT_EQ(opaqueSet->root(), nullptr);
    EXPECT_EQ(nearest(down(-2, 0)), -1.0);
}

// A 2 x 2 square at y = 0 carries 256 instances of a cube of edge 0.05, centred on a grid of
// spacing 1/8 from 1/16 to 31/16 in x and z.
struct SurfaceScene : RenderSession {
    refhost::ItemId cube = 0, empty = 0, floor = 0;

    explicit SurfaceScene(std::vector<std::vector<std::uint32_t>> polygons = {{0, 1, 2, 3}}) {
        cube = builder.object("Cube", refhost::unitCube(0.05));
        empty = builder.null("Empty");
        floor = builder
                    .object("Floor", test::polygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
                                                       std::move(polygons)))
                    .plugin(LWCUSTOMOBJ_HCLASS, "Varnix", kFresh);
    }
    void surface(std::vector<refhost::ItemId> representatives) {
        OstrelInstanceObject& instancer = this->instancer();
        instancer.emitterType = EmitterType::Surface;
        instancer.representatives.resize(representatives.size());
        for (std::size_t i = 0; i < representatives.size(); ++i)
            instancer.representatives[i].object = handleOf(representatives[i]);
    }
};

TEST(RenderPath, ASurfaceEmitterHandsTheSetOneQueryAndItsInstancesAreHit) {
    SurfaceScene s;
    s.start();
    s.surface({s.cube});
    s.newTime();
    EXPECT_NE(dynamic_cast<const SurfaceQuery*>(opaqueSet->root()), nullptr);
    EXPECT_NEAR(nearest(down(0.0625, 0.0625)), 4.975, kTolerance);
    EXPECT_NEAR(nearest(down(1.9375, 1.0625)), 4.975, kTolerance);
    EXPECT_EQ(nearest(down(0.125, 0.125)), -1.0) << "between four instances";
    InstanceLists nodes;
    s.instancer().buildNodes(nodes);
    EXPECT_TRUE(nodes.empty()) << "the preview shows no surface instances";
}

TEST(RenderPath, ASurfaceEmitterShowsOnlyItsFirstRepresentative) {
    SurfaceScene s;
    s.start();
    s.surface({s.empty, s.cube});
    s.newTime();
    EXPECT_EQ(opaqueSet->root(), nullptr);
    EXPECT_EQ(nearest(down(0.0625, 0.0625)), -1.0);
}

TEST(RenderPath, ADegeneratePolygonDropsItsSurfaceEmitterOnceAndTheFrameRendersTheRest) {
    SurfaceScene s({{0, 1, 2, 3}, {0, 1}});
    s.builder.object("Grid", refhost::gridMesh(2, 1, 4.0)).plugin(LWCUSTOMOBJ_HCLASS, "Varnix", kFresh);
    s.start();
    s.surface({s.cube});
    s.instancer(1).representatives[0].object = handleOf(s.cube);
    s.newTime();
    EXPECT_EQ(nearest(down(0.0625, 0.0625)), -1.0);
    EXPECT_NEAR(nearest(down(-2, 0)), 4.975, kTolerance) << "the grid's instances render";
    const std::vector<std::string> shown = s.shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(),
                         "RTreeEmitterNode::RTreeEmitterNode: Degenerate polygon!"),
              1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Exception thrown in OstrelInstanceObject::getNodes");
    s.newTime(); // a second pass of the frame keeps the sets and shows nothing again
    EXPECT_EQ(s.shown().size(), shown.size());
}

} // namespace
} // namespace varnix
