// The point emitter's particle mode over the reference host's built-in particle emitters.
#include "distribution/random.h"
#include "framework/host_services.h"
#include "tests/distribution/nodes_at_host_time.h"
#include "tests/support/host_scene.h"
#include "vecmath/matrix34.h"

#include <gtest/gtest.h>

namespace varnix {
namespace {

using test::handleOf;
using test::HostScene;
using test::nodesAtHostTime;

// Ten particles a second living 0.25 s, thrown along +X at 2 m/s without gravity. At frame 15
// (0.5 s at 30 frames per second) particles 0 to 5 are born and 3, 4 and 5 (ages 0.2, 0.1 and 0)
// are alive; each stands at (2·age, 0, 0) with size 0.1.
class ParticleEmitter : public ::testing::Test {
protected:
    void SetUp() override {
        refhost::ParticleEmitterSettings settings;
        settings.birthRate = 10;
        settings.lifetime = 0.25;
        settings.initialVelocity = velocity();
        settings.gravity = {0, 0, 0};
        settings.size = 0.1;
        // A mesh object: its particles take the place of its points.
        item = s.builder.object("Emitter", refhost::gridMesh(4, 4)).particles(settings);
        s.start(15);
        instancer = &s.instancer(item);
        list = hostServices.psysFuncs->getPSys(handleOf(item));
        ASSERT_NE(list, nullptr);
    }
    virtual refhost::Vec3 velocity() const { return {2, 0, 0}; }

    HostScene s;
    refhost::ItemId item{};
    InstancerSettings* instancer = nullptr;
    LWPSysID* list = nullptr;
};

TEST_F(ParticleEmitter, LiveParticlesOnlyAtTheirPositionsAndSize) {
    const InstanceLists lists = nodesAtHostTime(*instancer);
    ASSERT_EQ(lists.size(), 3u);
    for (std::uint32_t k = 3; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const std::size_t n = k - 3;
        const double age = 0.5 - k * 0.1;
        const Matrix34 expected = translation({2 * age, 0, 0}) * scaling({0.1, 0.1, 0.1});
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(lists.nodes[n].toWorld[i], expected.m[i], 1e-5) << i;
        EXPECT_EQ(lists.nodes[n].random, elementHash(k));
        EXPECT_EQ(lists.sourceId[n], reinterpret_cast<SourceId>(list) + k);
    }
}

TEST_F(ParticleEmitter, ParticleDirectionTurnsZAlongTheVelocity) {
    instancer->representatives[0].rotationType = RotationType::ParticleDirection;
    const InstanceLists lists = nodesAtHostTime(*instancer);
    ASSERT_EQ(lists.size(), 3u);
    const Matrix34 m = loadMatrix(lists.nodes[0].toWorld);
    const Vec3 z = m.column(2), x = m.column(0), y = m.column(1);
    EXPECT_NEAR(z.x, 0.1, 1e-6);
    EXPECT_NEAR(x.z, -0.1, 1e-6);
    EXPECT_NEAR(y.y, 0.1, 1e-6);
    // "Point at Shortest" has no effect on particles.
    instancer->representatives[0].rotationType = RotationType::PointAtShortest;
    EXPECT_NEAR(nodesAtHostTime(*instancer).nodes[0].toWorld[2], 0.0f, 1e-6f);
}

class RisingParticles : public ParticleEmitter {
    refhost::Vec3 velocity() const override { return {0, 3, 0}; }
};

TEST_F(RisingParticles, StraightUpStaysAProperFrame) {
    instancer->representatives[0].rotationType = RotationType::ParticleDirection;
    const InstanceLists lists = nodesAtHostTime(*instancer);
    ASSERT_EQ(lists.size(), 3u);
    const Matrix34 m = loadMatrix(lists.nodes[0].toWorld);
    EXPECT_NEAR(m.column(2).y, 0.1, 1e-6);
    EXPECT_NEAR(dot(cross(m.column(0), m.column(1)), m.column(2)), 1e-3, 1e-8);
}

} // namespace
} // namespace varnix
