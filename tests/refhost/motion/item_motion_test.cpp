#include "refhost/motion/item_motion.h"

#include <gtest/gtest.h>

namespace refhost {
namespace {

TEST(ItemMotion, DefaultsArePositionZeroRotationZeroScaleOne) {
    ItemMotion m;
    EXPECT_EQ(m.position(5.0), (Vec3{0, 0, 0}));
    EXPECT_EQ(m.rotation(5.0), (Vec3{0, 0, 0}));
    EXPECT_EQ(m.scale(5.0), (Vec3{1, 1, 1}));
}

TEST(ItemMotion, ChannelsEvaluateIndependently) {
    ItemMotion m;
    m.channel(Channel::PositionY).clear();
    m.channel(Channel::PositionY).setKey(Key::linear(0, 0));
    m.channel(Channel::PositionY).setKey(Key::linear(2, 4));
    m.setConstant(Channel::Bank, 0.5);
    EXPECT_EQ(m.position(1.0), (Vec3{0, 2, 0}));
    EXPECT_EQ(m.rotation(1.0), (Vec3{0, 0, 0.5}));
}

} // namespace
} // namespace refhost
