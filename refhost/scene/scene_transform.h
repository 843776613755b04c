// Item transforms at any time:
//   world = parentWorld * T(position) * Ry(h) * Rx(p) * Rz(b) * S(scale) * T(-pivot).
// Every function answers nothing for the null item and unknown IDs. Const; thread-safe for
// concurrent readers.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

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

// The world matrices of every item of `scene` at one time, each computed once from its parent's:
// linear in the number of items, where worldMatrix for every item walks each item's whole
// ancestry (quadratic over a deep chain). Made on demand, item by item. The scene must not change
// while this lives. Not thread-safe.
class WorldMatrices {
public:
    WorldMatrices(const Scene& scene, double time);
    // The item's world matrix; nothing for the null item and unknown IDs.
    std::optional<Matrix34> of(ItemId id);

private:
    const Scene& scene_;
    double time_;
    std::vector<std::optional<Matrix34>> done_; // by Scene::denseIndex
};

} // namespace refhost
