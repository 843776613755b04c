// Item transforms at any time:
//   world = parentWorld * T(position) * Ry(h) * Rx(p) * Rz(b) * S(scale) * T(-pivot).
// Every function answers nothing for the null item and unknown IDs. Const; thread-safe for
// concurrent readers.
#pragma once

#include <optional>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/matrix34.h"

namespace refhost {

class Scene;

// The vectors the host's item information answers.
enum class ItemParam : int {
    Position,      // local position (the position channels)
    WorldPosition, // world position of the pivot
    Right,         // world matrix column 0 (X axis, scale included)
    Up,            // world matrix column 1
    Forward,       // world matrix column 2
    Pivot,         // the pivot point (object space)
    Rotation,      // (heading, pitch, bank) channels, radians
    Scale,         // scale channels
};

// The item's own transform, without its parents: T(position) R S T(-pivot).
std::optional<Matrix34> localMatrix(const Scene& scene, ItemId id, double time);
// The item's world transform: its parents' world matrices times its local one.
std::optional<Matrix34> worldMatrix(const Scene& scene, ItemId id, double time);
std::optional<Vec3> itemParam(const Scene& scene, ItemId id, ItemParam param, double time);

} // namespace refhost
