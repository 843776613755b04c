#include "refhost/motion/item_motion.h"

namespace refhost {

ItemMotion::ItemMotion() {
    for (int i = 0; i < kChannelCount; ++i)
        channels_[i] = Envelope(0.0);
    setConstant(Channel::ScaleX, 1.0);
    setConstant(Channel::ScaleY, 1.0);
    setConstant(Channel::ScaleZ, 1.0);
}

Vec3 ItemMotion::position(double time) const {
    return {value(Channel::PositionX, time), value(Channel::PositionY, time),
            value(Channel::PositionZ, time)};
}

Vec3 ItemMotion::rotation(double time) const {
    return {value(Channel::Heading, time), value(Channel::Pitch, time), value(Channel::Bank, time)};
}

Vec3 ItemMotion::scale(double time) const {
    return {value(Channel::ScaleX, time), value(Channel::ScaleY, time),
            value(Channel::ScaleZ, time)};
}

} // namespace refhost
