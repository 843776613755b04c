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

class FrozenMotion;
// itemParam answered from `frozen` when it holds the item's motion at exactly `time`, computed
// otherwise: the same answers, bit for bit.
std::optional<Vec3> itemParam(const Scene& scene, const FrozenMotion* frozen, ItemId id,
                              ItemParam param, double time);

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

// Every item's world matrix at one time, computed once when made: what a render pass reads
// millions of times (camera and light axes per pixel and per shaded sample) while no item moves.
// Its answers equal worldMatrix's bit for bit (the same products in the same order). The scene
// must not change while this lives. Const after construction: safe for concurrent readers.
class FrozenMotion {
public:
    FrozenMotion(const Scene& scene, double time);
    double time() const { return time_; }
    // The item's world matrix at time(), or null for the null item and unknown IDs.
    const Matrix34* world(ItemId id) const;

private:
    const Scene& scene_;
    double time_;
    std::vector<Matrix34> world_; // by Scene::denseIndex
};

} // namespace refhost
