#include "refhost/scene/scene_builder.h"

#include <gtest/gtest.h>

namespace refhost {
namespace {

TEST(SceneBuilder, BuildsItemsSettingsAndPlugins) {
    SceneBuilder b;
    b.framesPerSecond(24).frameRange(1, 48).currentFrame(12);
    auto cube = b.object("Cube").mesh(unitCube()).position({1, 0, 0});
    auto n = b.null("Null").parent(cube).pivot({0, 1, 0}).key(Channel::PositionX, 1.0, 5.0);
    auto lamp = b.light("Lamp", LightType::Point).color({1, 0.5, 0}).intensity(2.0);
    b.camera("Camera");
    n.plugin("CustomObjHandler", "Varnix", "EMIT 1");
    b.plugin("VolumetricHandler", "Varnix");
    ParticleEmitterSettings p;
    p.birthRate = 50;
    b.null("Emitter").particles(p);
    ItemId nId = n;
    Scene s = b.build();

    EXPECT_EQ(s.framesPerSecond, 24.0);
    EXPECT_DOUBLE_EQ(s.currentTime(), 0.5);
    EXPECT_EQ(s.count(ItemType::Object), 3u);
    const Item* nullItem = s.item(nId);
    ASSERT_NE(nullItem, nullptr);
    EXPECT_EQ(nullItem->parent, cube.id());
    // The first key replaces the default constant: one key, so 5 everywhere.
    EXPECT_EQ(nullItem->motion.channel(Channel::PositionX).keys().size(), 1u);
    EXPECT_EQ(nullItem->motion.value(Channel::PositionX, 0.0), 5.0);
    ASSERT_EQ(nullItem->plugins.size(), 1u);
    EXPECT_EQ(nullItem->plugins[0].savedData, "EMIT 1");
    EXPECT_EQ(s.item(lamp)->light.type, LightType::Point);
    EXPECT_EQ(s.item(lamp)->light.intensity.evaluate(0), 2.0);
    EXPECT_EQ(s.findByName("Emitter")->particles->birthRate, 50.0);
    EXPECT_EQ(s.pluginsOfClass("VolumetricHandler").size(), 1u);
    EXPECT_FALSE(s.item(cube)->isNull());
}

TEST(SceneBuilder, RefusedParentIsReported) {
    SceneBuilder b;
    auto a = b.null("A");
    auto c = b.null("C").parent(a);
    EXPECT_TRUE(c.ok());
    a.parent(c);
    EXPECT_FALSE(a.ok());
    Scene s = b.build();
    EXPECT_EQ(s.item(a)->parent, kNullItem);
}

} // namespace
} // namespace refhost
