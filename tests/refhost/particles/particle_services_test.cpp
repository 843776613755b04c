#include "refhost/particles/particle_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "refhost/scene/scene.h"

namespace refhost {
namespace {

LWItemID handleOf(ItemId id) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
}

template <typename Handle> Handle garbage() {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(0xDEADBEEF0ull));
}

// Services over a scene with one emitter (two particles a second, living 1 s, rising at 1 m/s
// without gravity) and one plain null, at a time the test moves.
class ParticleServicesTest : public ::testing::Test {
protected:
    ParticleServicesTest() {
        Item& e = scene.addNull("Emitter");
        ParticleEmitterSettings s;
        s.birthRate = 2.0;
        s.lifetime = 1.0;
        s.initialVelocity = {0.0, 1.0, 0.0};
        s.gravity = {};
        e.particles = s;
        emitter = handleOf(e.id);
        plain = handleOf(scene.addNull("Plain").id);
        services = std::make_unique<ParticleServices>(scene, [this] { return time; });
    }

    LWPSysID system() {
        LWPSysID* list = f->getPSys(emitter);
        return list ? list[0] : nullptr;
    }

    Scene scene;
    LWItemID emitter = nullptr, plain = nullptr;
    double time = 0.0;
    std::unique_ptr<ParticleServices> services;
    LWPSysFuncs* f = ParticleServices::table();
};

TEST_F(ParticleServicesTest, ListsOneSystemPerEmitter) {
    LWPSysID* list = f->getPSys(emitter);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(f->getPSys(emitter), list); // the same list every time
    EXPECT_EQ(f->getPSys(plain), nullptr);
    EXPECT_EQ(f->getPSys(LWITEM_NULL), nullptr);
    EXPECT_EQ(f->getPSys(garbage<LWItemID>()), nullptr);
}

// What the instancer's point emitter reads: count, enable state, ID, position, per index.
TEST_F(ParticleServicesTest, BuffersAnswerTheStateAtTheHostTime) {
    LWPSysID psys = system();
    ASSERT_NE(psys, nullptr);
    LWPSBufID enb = f->getBufID(psys, LWPSB_ENB), id = f->getBufID(psys, LWPSB_ID),
              pos = f->getBufID(psys, LWPSB_POS), siz = f->getBufID(psys, LWPSB_SIZ);
    for (LWPSBufID b :
         {enb, id, pos, siz, f->getBufID(psys, LWPSB_SCL), f->getBufID(psys, LWPSB_ROT),
          f->getBufID(psys, LWPSB_VEL), f->getBufID(psys, LWPSB_AGE)})
        EXPECT_NE(b, nullptr);

    // At 1.25 s: particles born at 0 (dead at 1.0), 0.5 and 1.0.
    time = 1.25;
    ASSERT_EQ(f->getPCount(psys), 3);
    const std::uint8_t expectedEnable[] = {LWPST_DEAD, LWPST_ALIVE, LWPST_ALIVE};
    const float expectedY[] = {1.0f, 0.75f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        std::uint8_t e = 99;
        std::uint32_t k = 99;
        float p[3] = {9, 9, 9}, s = 9;
        f->getParticle(enb, i, &e);
        f->getParticle(id, i, &k);
        f->getParticle(pos, i, p);
        f->getParticle(siz, i, &s);
        EXPECT_EQ(e, expectedEnable[i]);
        EXPECT_EQ(k, static_cast<std::uint32_t>(i));
        EXPECT_FLOAT_EQ(p[1], expectedY[i]);
        EXPECT_FLOAT_EQ(s, 0.1f);
    }
    std::vector<float> all(9, -1.0f);
    f->getBufData(pos, all.data());
    EXPECT_FLOAT_EQ(all[4], 0.75f);

    time = 2.0; // the state follows the host's time
    EXPECT_EQ(f->getPCount(psys), 5);
}

TEST_F(ParticleServicesTest, BadHandlesAnswerNullAndWriteNothing) {
    LWPSysID psys = system();
    ASSERT_NE(psys, nullptr);
    LWPSBufID pos = f->getBufID(psys, LWPSB_POS);
    EXPECT_EQ(f->getPCount(nullptr), 0);
    EXPECT_EQ(f->getPCount(garbage<LWPSysID>()), 0);
    EXPECT_EQ(f->getPCount(reinterpret_cast<LWPSysID>(pos)), 0); // a buffer is no system
    EXPECT_EQ(f->getBufID(garbage<LWPSysID>(), LWPSB_POS), nullptr);
    EXPECT_EQ(f->getBufID(psys, LWPSB_FCE), nullptr);             // not served
    EXPECT_EQ(f->getBufID(psys, LWPSB_POS | LWPSB_VEL), nullptr); // not one flag

    float sentinel[3] = {7, 7, 7};
    f->getParticle(garbage<LWPSBufID>(), 0, sentinel);
    f->getParticle(reinterpret_cast<LWPSBufID>(psys), 0, sentinel); // a system is no buffer
    f->getBufData(nullptr, sentinel);
    EXPECT_EQ(sentinel[0], 7.0f);
    f->getParticle(pos, 0, nullptr); // no destination: nothing happens

    // An index outside the list reads as zeros: an enable state of dead.
    std::uint8_t e = 99;
    f->getParticle(f->getBufID(psys, LWPSB_ENB), 5, &e);
    EXPECT_EQ(e, LWPST_DEAD);
    f->getParticle(f->getBufID(psys, LWPSB_ENB), -1, &e);
    EXPECT_EQ(e, LWPST_DEAD);

    // Handles of other particle services are foreign to the current one.
    {
        ParticleServices nested(scene, [] { return 1.0; });
        EXPECT_EQ(ParticleServices::current(), &nested);
        EXPECT_EQ(f->getPCount(psys), 0);
        EXPECT_EQ(f->getBufID(psys, LWPSB_POS), nullptr);
        EXPECT_NE(f->getPSys(emitter)[0], psys);
    }
    EXPECT_EQ(ParticleServices::current(), services.get());
    services.reset();
    EXPECT_EQ(ParticleServices::current(), nullptr);
    EXPECT_EQ(f->getPSys(emitter), nullptr);
    EXPECT_EQ(f->getPCount(psys), 0);
}

TEST_F(ParticleServicesTest, EditingTheHostsSystemsIsRefused) {
    EXPECT_EQ(f->create(LWPSB_POS, LWPSYS_PRTCL), nullptr);
    LWPSysID psys = system();
    EXPECT_EQ(f->addParticle(psys), -1);
    EXPECT_EQ(f->addBuf(psys, LWPSBufDesc{"heat", LWPSBT_FLOAT, 1}), nullptr);
    f->remParticle(psys, 0);
    f->detach(psys, emitter);
    time = 0.6;
    EXPECT_EQ(f->getPCount(psys), 2);
}

// Render threads read particles at once; each must see the same values as a lone reader.
TEST_F(ParticleServicesTest, ConcurrentReadersSeeTheSameParticles) {
    time = 0.9;
    LWPSysID psys = system();
    LWPSBufID pos = f->getBufID(psys, LWPSB_POS);
    const int count = f->getPCount(psys);
    ASSERT_EQ(count, 2);
    std::vector<float> expected(3 * count);
    f->getBufData(pos, expected.data());
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (int i = 0; i < count; ++i) {
                    float p[3];
                    f->getParticle(pos, i, p);
                    if (p[1] != expected[3 * i + 1]) ++mismatches[t];
                }
        });
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace refhost
