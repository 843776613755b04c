#include "refhost/particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "refhost/scene/scene.h"
#include "tests/support/vec3_expect.h"

namespace refhost {
namespace {

using varnix::test::expectNear;

constexpr double kPi = 3.14159265358979323846;

Vec3 vec(const std::vector<float>& v, std::size_t i) {
    return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}

// An emitter at (1, 2, 3), turned 90 degrees in heading (its +Z now points along world +X) and
// scaled by 3 (which must not change speeds). Two particles a second, each living 1.2 s, leaving
// at (0, 4, 2) in the emitter's frame, i.e. (2, 4, 0) in the world, under gravity (0, -10, 0).
class ParticleEmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Item& e = scene.addNull("Emitter");
        e.motion.setConstant(Channel::PositionX, 1.0);
        e.motion.setConstant(Channel::PositionY, 2.0);
        e.motion.setConstant(Channel::PositionZ, 3.0);
        e.motion.setConstant(Channel::Heading, kPi / 2);
        for (Channel c : {Channel::ScaleX, Channel::ScaleY, Channel::ScaleZ})
            e.motion.setConstant(c, 3.0);
        ParticleEmitterSettings s;
        s.birthRate = 2.0;
        s.lifetime = 1.2;
        s.initialVelocity = {0.0, 4.0, 2.0};
        s.gravity = {0.0, -10.0, 0.0};
        s.size = 0.25;
        s.maxParticles = 100;
        e.particles = s;
        emitter = e.id;
    }
    ParticleEmitterSettings& settings() { return *scene.item(emitter)->particles; }

    Scene scene;
    ItemId emitter = kNullItem;
};

// Births at 0, 0.5, 1.0, ...; a particle lives over [birth, birth + 1.2).
TEST_F(ParticleEmitterTest, BirthsAndLifetimes) {
    struct Case {
        double time;
        std::size_t count, alive;
    };
    for (Case c : {Case{-0.1, 0, 0}, Case{0.0, 1, 1}, Case{0.49, 1, 1}, Case{0.5, 2, 2},
                   Case{1.1, 3, 3}, Case{1.2, 3, 2}, Case{1.3, 3, 2}, Case{2.2, 5, 2}}) {
        SCOPED_TRACE(c.time);
        ParticleState s = evaluateParticles(scene, emitter, c.time);
        ASSERT_EQ(s.count(), c.count);
        EXPECT_EQ(s.aliveCount(), c.alive);
        for (std::size_t k = 0; k < s.count(); ++k) {
            EXPECT_EQ(s.id[k], k);
            EXPECT_EQ(s.enable[k], (c.time - 0.5 * static_cast<double>(k) < 1.2) ? kParticleAlive : kParticleDead);
            EXPECT_NEAR(s.age[k], c.time - 0.5 * static_cast<double>(k), 1e-6);
        }
    }
}

TEST_F(ParticleEmitterTest, PositionsAndVelocitiesWorkedByHand) {
    ParticleState s = evaluateParticles(scene, emitter, 1.1);
    ASSERT_EQ(s.count(), 3u);
    // Particle 1, age 0.6: (1, 2, 3) + (2, 4, 0) * 0.6 + 0.5 * (0, -10, 0) * 0.36.
    expectNear(vec(s.position, 1), {2.2, 2.6, 3.0}, 1e-5);
    expectNear(vec(s.velocity, 1), {2.0, -2.0, 0.0}, 1e-5);
    EXPECT_FLOAT_EQ(s.size[1], 0.25f);
    expectNear(vec(s.scale, 1), {1.0, 1.0, 1.0}, 0.0);
    expectNear(vec(s.rotation, 1), {0.0, 0.0, 0.0}, 0.0);

    // Particle 0 died at age 1.2 and stays where it died: (1 + 2.4, 2 + 4.8 - 7.2, 3).
    s = evaluateParticles(scene, emitter, 1.3);
    EXPECT_EQ(s.enable[0], kParticleDead);
    expectNear(vec(s.position, 0), {3.4, -0.4, 3.0}, 1e-5);
}

TEST_F(ParticleEmitterTest, HeightFollowsTheGravityParabola) {
    settings().lifetime = 0.0; // forever
    for (double t : {0.0, 0.2, 0.4, 0.8, 1.0, 3.0}) {
        ParticleState s = evaluateParticles(scene, emitter, t);
        ASSERT_GE(s.count(), 1u);
        EXPECT_EQ(s.enable[0], kParticleAlive);
        EXPECT_NEAR(s.position[1], 2.0 + 4.0 * t - 5.0 * t * t, 1e-4) << t;
        EXPECT_NEAR(s.position[0], 1.0 + 2.0 * t, 1e-4) << t;
    }
}

TEST_F(ParticleEmitterTest, ParticlesLeaveWhereTheEmitterWasAtBirth) {
    Item& e = *scene.item(emitter);
    e.motion.channel(Channel::PositionX) = Envelope();
    e.motion.channel(Channel::PositionX).setKey(Key::linear(0.0, 0.0));
    e.motion.channel(Channel::PositionX).setKey(Key::linear(10.0, 10.0));
    settings().initialVelocity = {};
    settings().gravity = {};
    settings().lifetime = -1.0;
    ParticleState s = evaluateParticles(scene, emitter, 1.7);
    ASSERT_EQ(s.count(), 4u);
    for (std::size_t k = 0; k < 4; ++k)
        expectNear(vec(s.position, k), {0.5 * static_cast<double>(k), 2.0, 3.0}, 1e-5);
}

TEST_F(ParticleEmitterTest, CountStopsAtMaxParticles) {
    settings().lifetime = 0.0;
    settings().maxParticles = 3;
    EXPECT_EQ(evaluateParticles(scene, emitter, 10.0).count(), 3u);
    settings().maxParticles = 0;
    EXPECT_EQ(evaluateParticles(scene, emitter, 10.0).count(), 0u);
    settings().maxParticles = 2000000000;
    EXPECT_EQ(particlesBornBy(settings(), 1e12), kParticleCapacity);
    settings().birthRate = 0.0;
    EXPECT_EQ(particlesBornBy(settings(), 10.0), 0u);
    settings().birthRate = 3.0;
    settings().maxParticles = 100;
    EXPECT_EQ(particlesBornBy(settings(), 1.0), 4u); // 0, 1/3, 2/3 and 1 exactly
}

TEST_F(ParticleEmitterTest, ItemsWithoutAnEmitterHaveNoParticles) {
    ItemId plain = scene.addNull("Plain").id;
    EXPECT_EQ(evaluateParticles(scene, plain, 1.0).count(), 0u);
    EXPECT_EQ(evaluateParticles(scene, 0x1FFFFFFFu, 1.0).count(), 0u);
}

void expectSameState(const ParticleState& a, const ParticleState& b) {
    EXPECT_EQ(a.enable, b.enable);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.velocity, b.velocity);
    EXPECT_EQ(a.age, b.age);
}

// Frame 30 alone, twice, and after frames 1-29 all give the same particles.
TEST_F(ParticleEmitterTest, EveryFrameStandsOnItsOwn) {
    settings().velocityVariation = {0.5, 1.0, 0.25};
    settings().seed = 7;
    const double t30 = scene.timeOfFrame(30);
    ParticleState alone = evaluateParticles(scene, emitter, t30);
    expectSameState(alone, evaluateParticles(scene, emitter, t30));
    for (int f = 1; f < 30; ++f)
        evaluateParticles(scene, emitter, scene.timeOfFrame(f));
    expectSameState(alone, evaluateParticles(scene, emitter, t30));
}

TEST(ParticleVelocityJitter, StaysInRangeAndDependsOnSeedAndId) {
    const Vec3 range{0.5, 1.0, 2.0};
    for (std::uint32_t k = 0; k < 200; ++k) {
        Vec3 j = particleVelocityJitter(3, k, range);
        EXPECT_LT(std::abs(j.x), 0.5 + 1e-12);
        EXPECT_LT(std::abs(j.y), 1.0 + 1e-12);
        EXPECT_LT(std::abs(j.z), 2.0 + 1e-12);
    }
    EXPECT_NE(particleVelocityJitter(3, 0, range), particleVelocityJitter(3, 1, range));
    EXPECT_NE(particleVelocityJitter(3, 0, range), particleVelocityJitter(4, 0, range));
    EXPECT_EQ(particleVelocityJitter(3, 0, {}), (Vec3{}));
}

// Pinned so that saved scenes keep their particles from one build to the next.
TEST(ParticleVelocityJitter, GoldenValues) {
    Vec3 a = particleVelocityJitter(0, 0, {1.0, 1.0, 1.0});
    Vec3 b = particleVelocityJitter(12345, 678, {1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(a.x, 0.30489697274806438);
    EXPECT_DOUBLE_EQ(a.y, -0.66720712106467839);
    EXPECT_DOUBLE_EQ(a.z, 0.019757999251021729);
    EXPECT_DOUBLE_EQ(b.x, 0.058155075352344321);
    EXPECT_DOUBLE_EQ(b.y, 0.98984918233877206);
    EXPECT_DOUBLE_EQ(b.z, 0.59632349570275478);
}

} // namespace
} // namespace refhost
