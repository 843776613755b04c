// An instancer driven through the callback tables of the built module: create, save, load, copy,
// describe and destroy, with persistence through the host's text states.
#include <gtest/gtest.h>

#include <cstdint>

#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

void* context(ItemId id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

std::string saved(Instance& instance) {
    TextSaveState state;
    EXPECT_EQ(instance.save(state.state()), nullptr);
    std::string text = state.finish();
    EXPECT_TRUE(state.ok()) << state.error();
    return text;
}

LWError load(Instance& instance, const std::string& text) {
    TextLoadState state(text);
    return instance.load(state.state());
}

class InstancerLifecycle : public ::testing::Test {
protected:
    static Scene makeScene() {
        SceneBuilder b;
        b.null("Rock");
        b.null("Stone");
        b.null("Spawner");
        b.null("Other");
        return b.build();
    }

    HostSession session{makeScene(), "built.lws", moduleOptions()};
    const ItemId rock = session.scene().findByName("Rock")->id;
    const ItemId stone = session.scene().findByName("Stone")->id;
    const ItemId spawner = session.scene().findByName("Spawner")->id;
    const ItemId other = session.scene().findByName("Other")->id;
    const HandlerServer& server = session.server("CustomObjHandler", "Varnix");
};

TEST_F(InstancerLifecycle, FreshInstancerSavesItsFourChunksInOrder) {
    Instance instancer = server.create(context(spawner));
    EXPECT_STREQ(instancer.describe(), "Varnix: ");

    const std::string text = saved(instancer);
    std::size_t at = 0;
    for (const char* chunk : {"{ PLUG", "{ EMIT", "{ EMOB", "{ PREV", "{ SEED"}) {
        const std::size_t found = text.find(chunk, at);
        ASSERT_NE(found, std::string::npos) << chunk << " missing or out of order in\n" << text;
        at = found;
    }

    InstancerSettings expected;
    expected.listVersion = 1604;
    expected.entries.resize(1);
    expected.seed = static_cast<int>(spawner % 65535u); // the item's number modulo 65535
    EXPECT_EQ(decodeInstancerSettings(text), expected);
}

TEST_F(InstancerLifecycle, LoadCopyDescribeAndDestroy) {
    InstancerSettings settings;
    settings.emitterType = 2;
    settings.previewType = 1;
    settings.seed = -5;
    settings.listVersion = 1604;
    InstancerEntry first;
    first.object = rock;
    first.density = 0.25;
    first.densityMap = "Weight \"A\"";
    first.applyTransform = 1;
    first.rotationType = 3;
    first.rotationMin = {-0.5, 0.0, 0.125};
    first.rotationMax = {0.5, 1.0, 2.0};
    first.rotationStep = {0.25, 0.0, 0.0};
    first.target = other;
    first.orientation = 1;
    first.scaleType = 0;
    first.scaleMin = {0.5, 0.5, 0.75};
    first.scaleMax = {2.0, 3.0, 4.0};
    first.scaleMap = "size";
    InstancerEntry second;
    second.object = stone;
    settings.entries = {first, second};

    Instance instancer = server.create(context(spawner));
    ASSERT_EQ(load(instancer, instancerText(settings)), nullptr);
    EXPECT_STREQ(instancer.describe(), "Varnix: Rock, Stone");
    EXPECT_EQ(decodeInstancerSettings(saved(instancer)), settings);

    // A text without its "PLUG" block is refused and changes nothing.
    EXPECT_STREQ(load(instancer, "{ EMIT\n  1229870166\n  1\n}\n"),
                 "ERROR: Plugin could not load data!");
    EXPECT_EQ(decodeInstancerSettings(saved(instancer)), settings);

    // Copy: every saved setting, the seed included, onto an instancer of another item.
    Instance copy = server.create(context(other));
    EXPECT_STREQ(copy.describe(), "Varnix: ");
    ASSERT_EQ(copy.copyFrom(instancer), nullptr);
    EXPECT_STREQ(copy.describe(), "Varnix: Rock, Stone");
    EXPECT_EQ(saved(copy), saved(instancer));

    // Destroying the last instance gives every acquired service back.
    EXPECT_FALSE(session.host().acquired().empty());
    instancer.reset();
    EXPECT_FALSE(session.host().acquired().empty());
    copy.reset();
    EXPECT_TRUE(session.host().acquired().empty());
    EXPECT_TRUE(session.host().errors().empty());
}

} // namespace
} // namespace refhost::e2e
