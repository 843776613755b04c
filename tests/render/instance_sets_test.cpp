// The per-frame instance sets as the host drives them through the volumetric handler's newTime
// and cleanup: what each set's root is, when sets are kept, released and rebuilt, and how a
// failing instancer or a failing allocation leaves the rest of the frame.
#include "render/render_state.h"

#include "framework/lwp_dispatch.h"
#include "framework/plugin_exception.h"
#include "render/volumetric_handler.h"
#include "spatial/ray_box.h"
#include "tests/render/failing_allocation.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace varnix {
namespace {

class DistanceHit final : public RayHit {
public:
    void toWorld(const InstanceNode&) override {}
};

// A render object that is a solid box, hit where the ray enters it.
class SolidBox final : public Intersectable {
public:
    explicit SolidBox(const Box& b) { box = b; }

    bool nearestHit(const RayQuery& ray, RayHit& hit) const override {
        double t;
        if (!rayHitsBox(box, ray.origin, ray.direction, ray.inverseDirection, ray.farDistance, t))
            return false;
        hit.distance = t;
        return true;
    }
    bool anyHit(const RayQuery& ray) const override {
        DistanceHit scratch;
        return nearestHit(ray, scratch);
    }
    void collectHits(HitList& list, const RayQuery& ray) const override {
        auto hit = std::make_unique<DistanceHit>();
        if (nearestHit(ray, *hit)) list.append(std::move(hit));
    }
};

// A unit cube whose lower x face stands at `x`.
Box cubeAt(float x) {
    Box b;
    b.min[0] = x, b.min[1] = -0.5f, b.min[2] = -0.5f;
    b.max[0] = x + 1.0f, b.max[1] = 0.5f, b.max[2] = 0.5f;
    return b;
}

// An instancer as the renderer sees it: appends one SolidBox per planned box to each list, then
// fails or arms an allocation failure when told to.
class PlannedSource final : public InstanceSource {
public:
    std::array<std::vector<Box>, 3> boxes; // opaque, refractive, see-through
    const char* failure = nullptr;         // thrown after appending
    bool failNextAllocation = false;       // the first allocation after getNodes fails
    int calls = 0;
    std::vector<const Intersectable*> appended;

    void getNodes(IntersectableList& opaque, IntersectableList& refractive,
                  IntersectableList& seeThrough) override {
        ++calls;
        IntersectableList* lists[3] = {&opaque, &refractive, &seeThrough};
        for (int g = 0; g < 3; ++g)
            for (const Box& b : boxes[static_cast<std::size_t>(g)]) {
                lists[g]->push_back(std::make_unique<SolidBox>(b));
                appended.push_back(lists[g]->back().get());
            }
        if (failure) throw PluginException(failure);
        if (failNextAllocation) test::failAllocationAfter(0);
    }
};

// A ray along +x from x = -10 on the axis: it meets every cubeAt(x), at distance x + 10.
RayQuery rayAlongX() {
    const double origin[3] = {-10, 0, 0}, direction[3] = {1, 0, 0};
    return makeRay(origin, direction);
}

double nearestDistance(const InstanceSet* set) {
    DistanceHit hit;
    return set && set->nearestHit(rayAlongX(), hit) ? hit.distance : -1.0;
}

class InstanceSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostServices.globalFunc = test::FakeHost::global();
        ASSERT_EQ(acquireInstanceServices(), nullptr);
        volumetric = std::make_unique<VolumetricHandler>(nullptr);
        setsTime = -1.0;
    }
    void TearDown() override {
        test::cancelAllocationFailure();
        cleanupDispatch(volumetric.get());
        for (PlannedSource& s : sources)
            instancerRegistry.remove(&s);
        volumetric.reset();
        releaseInstanceServices();
    }

    PlannedSource& source() {
        PlannedSource& s = sources.emplace_back();
        instancerRegistry.add(&s);
        return s;
    }
    void newTime(double time) { ASSERT_EQ(newTimeDispatch(volumetric.get(), 1, time), nullptr); }

    test::FakeHost host;
    std::unique_ptr<VolumetricHandler> volumetric;
    std::deque<PlannedSource> sources; // registered by address: never moved
};

TEST_F(InstanceSetsTest, WithoutInstancersEverySetHasNoRootAndEveryRayMisses) {
    newTime(0.5);
    for (const auto* set : {opaqueSet.get(), refractiveSet.get(), seeThroughSet.get()}) {
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->root(), nullptr);
        EXPECT_FALSE(set->anyHit(rayAlongX()));
    }
}

TEST_F(InstanceSetsTest, OneInstanceIsTheRootItselfTwoMakeATreeWithoutInnerNodes) {
    PlannedSource& s = source();
    s.boxes[0] = {cubeAt(2.0f)};
    s.boxes[2] = {cubeAt(5.0f), cubeAt(3.0f)};
    newTime(0.0);

    ASSERT_NE(opaqueSet, nullptr);
    EXPECT_EQ(opaqueSet->root(), s.appended[0]);
    EXPECT_EQ(nearestDistance(opaqueSet.get()), 12.0);

    ASSERT_NE(seeThroughSet, nullptr);
    const auto* tree = dynamic_cast<const InstanceTree*>(seeThroughSet->root());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->tree().elementCount(), 2);
    EXPECT_EQ(tree->tree().internalCount(), 0);
    EXPECT_EQ(tree->box.min[0], 3.0f); // the union of x in [5, 6] and [3, 4]
    EXPECT_EQ(tree->box.max[0], 6.0f);
    EXPECT_EQ(nearestDistance(seeThroughSet.get()), 13.0); // the nearer of the two
    EXPECT_EQ(refractiveSet->root(), nullptr);
}

TEST_F(InstanceSetsTest, SetsAreKeptForTheSameTimeAndRebuiltForAnotherOrAfterCleanup) {
    PlannedSource& s = source();
    s.boxes[0] = {cubeAt(1.0f)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        const char* what;
        bool cleanupFirst;
        double time;
        int builds; // getNodes calls so far
    };
    const Step steps[] = {
        {"first frame", false, 0.5, 1},
        {"second pass at the same time", false, 0.5, 1},
        {"next frame", false, 1.0, 2},
        {"cleanup, then the same time again", true, 1.0, 3},
        {"a time that is not a number", false, nan, 4},
        {"not a number again: equal to nothing", false, nan, 5},
    };
    const InstanceSet* previous = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.cleanupFirst) {
            cleanupDispatch(volumetric.get());
            EXPECT_EQ(opaqueSet, nullptr);
            EXPECT_EQ(seeThroughSet, nullptr);
        }
        newTime(step.time);
        EXPECT_EQ(s.calls, step.builds);
        ASSERT_NE(opaqueSet, nullptr);
        EXPECT_EQ(nearestDistance(opaqueSet.get()), 11.0);
        if (step.builds == 1 && previous) {
            EXPECT_EQ(opaqueSet.get(), previous) << "kept, not rebuilt";
        }
        previous = opaqueSet.get();
    }
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(InstanceSetsTest, AFailingInstancerIsLeftOutAndTheOthersRender) {
    PlannedSource& before = source();
    before.boxes[0] = {cubeAt(4.0f)};
    PlannedSource& failing = source();
    failing.boxes[0] = {cubeAt(1.0f)};
    failing.boxes[1] = {cubeAt(1.0f)};
    failing.failure = "Test failure!";
    PlannedSource& after = source();
    after.boxes[2] = {cubeAt(6.0f)};
    host.clearRecords();
    newTime(0.0);

    // Nothing of the failing instancer is left, not even what it appended before failing.
    EXPECT_EQ(opaqueSet->root(), before.appended[0]);
    EXPECT_EQ(refractiveSet->root(), nullptr);
    EXPECT_EQ(seeThroughSet->root(), after.appended[0]);
    EXPECT_EQ(nearestDistance(opaqueSet.get()), 14.0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, exceptionTitle);
    EXPECT_EQ(host.messages[0].second, "Test failure!");
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(InstanceSetsTest, ASetWhoseAllocationFailsIsAbsentAndTheOthersAreBuilt) {
    PlannedSource& s = source();
    s.boxes[0] = {cubeAt(1.0f), cubeAt(3.0f)}; // needs a tree: the failing allocation
    s.boxes[1] = {cubeAt(2.0f)};
    s.failNextAllocation = true;
    host.clearRecords();
    newTime(0.0);

    EXPECT_EQ(opaqueSet, nullptr);
    EXPECT_EQ(nearestDistance(opaqueSet.get()), -1.0);
    ASSERT_NE(refractiveSet, nullptr);
    EXPECT_EQ(nearestDistance(refractiveSet.get()), 12.0);
    ASSERT_NE(seeThroughSet, nullptr);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].second, outOfMemoryMessage);
}

} // namespace
} // namespace varnix
