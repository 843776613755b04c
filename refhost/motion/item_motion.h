// The nine animated channels of an item: position, rotation (heading, pitch, bank) and scale.
#pragma once

#include <array>

#include "refhost/motion/envelope.h"
#include "refhost/motion/vec3.h"

namespace refhost {

// Channel numbers as the scene file counts them ("Channel 0" .. "Channel 8").
enum class Channel : int {
    PositionX = 0,
    PositionY,
    PositionZ,
    Heading, // radians, about Y
    Pitch,   // radians, about X
    Bank,    // radians, about Z
    ScaleX,
    ScaleY,
    ScaleZ,
};
inline constexpr int kChannelCount = 9;

// An item's motion: one envelope per channel. Defaults: position 0, rotation 0, scale 1.
class ItemMotion {
public:
    ItemMotion();

    Envelope& channel(Channel c) { return channels_[static_cast<int>(c)]; }
    const Envelope& channel(Channel c) const { return channels_[static_cast<int>(c)]; }

    // Replaces a channel by a constant.
    void setConstant(Channel c, double value) { channel(c) = Envelope(value); }

    // Channel values at `time` seconds.
    double value(Channel c, double time) const { return channel(c).evaluate(time); }
    Vec3 position(double time) const;
    Vec3 rotation(double time) const; // (heading, pitch, bank) in radians
    Vec3 scale(double time) const;

private:
    std::array<Envelope, kChannelCount> channels_;
};

} // namespace refhost
