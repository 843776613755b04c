#include "refhost/scene/scene_transform.h"

#include <vector>

#include "refhost/scene/scene.h"

namespace refhost {

namespace {

Matrix34 ownMatrix(const Item& it, double time) {
    Vec3 pos = it.motion.position(time);
    Vec3 rot = it.motion.rotation(time);
    Vec3 scl = it.motion.scale(time);
    return translation(pos) * varnix::rotationHpb(rot.x, rot.y, rot.z) * scaling(scl) *
           translation(-it.pivot);
}

} // namespace

std::optional<Matrix34> localMatrix(const Scene& scene, ItemId id, double time) {
    const Item* it = scene.item(id);
    if (!it) return std::nullopt;
    return ownMatrix(*it, time);
}

std::optional<Matrix34> worldMatrix(const Scene& scene, ItemId id, double time) {
    const Item* it = scene.item(id);
    if (!it) return std::nullopt;
    // Gather the chain up to the root; bounded by the item count even if a hierarchy were
    // damaged (setParent refuses cycles).
    std::vector<const Item*> chain;
    std::size_t limit = scene.itemCount();
    for (const Item* p = it; p && chain.size() < limit; p = scene.item(p->parent))
        chain.push_back(p);
    Matrix34 world;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i)
        world = world * ownMatrix(**i, time);
    return world;
}

std::optional<Vec3> itemParam(const Scene& scene, ItemId id, ItemParam param, double time) {
    return itemParam(scene, nullptr, id, param, time);
}

std::optional<Vec3> itemParam(const Scene& scene, const FrozenMotion* frozen, ItemId id,
                              ItemParam param, double time) {
    const Item* it = scene.item(id);
    if (!it) return std::nullopt;
    const auto world = [&]() -> Matrix34 {
        if (frozen && frozen->time() == time)
            if (const Matrix34* m = frozen->world(id)) return *m;
        return *worldMatrix(scene, id, time);
    };
    switch (param) {
    case ItemParam::Position:
        return it->motion.position(time);
    case ItemParam::Rotation:
        return it->motion.rotation(time);
    case ItemParam::Scale:
        return it->motion.scale(time);
    case ItemParam::Pivot:
        return it->pivot;
    case ItemParam::WorldPosition:
        return applyPoint(world(), it->pivot);
    case ItemParam::Right:
        return world().column(0);
    case ItemParam::Up:
        return world().column(1);
    case ItemParam::Forward:
        return world().column(2);
    }
    return std::nullopt;
}

WorldMatrices::WorldMatrices(const Scene& scene, double time)
    : scene_(scene), time_(time), done_(scene.itemCount()) {}

std::optional<Matrix34> WorldMatrices::of(ItemId id) {
    const Item* it = scene_.item(id);
    if (!it) return std::nullopt;
    const auto known = [&](const Item* item) -> std::optional<Matrix34>& {
        return done_[scene_.denseIndex(item->id)];
    };
    if (known(it)) return known(it);
    // Up to the first ancestor already known (or the root), then down again; bounded by the item
    // count, as worldMatrix is, even if a hierarchy were damaged.
    std::vector<const Item*> chain;
    for (const Item* p = it; p && !known(p) && chain.size() < done_.size();
         p = scene_.item(p->parent))
        chain.push_back(p);
    Matrix34 world;
    if (const Item* above = scene_.item(chain.back()->parent); above && known(above))
        world = *known(above);
    for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
        world = world * ownMatrix(**i, time_);
        known(*i) = world;
    }
    return world;
}

FrozenMotion::FrozenMotion(const Scene& scene, double time)
    : scene_(scene), time_(time), world_(scene.itemCount()) {
    WorldMatrices matrices(scene, time);
    for (ItemType type : {ItemType::Object, ItemType::Light, ItemType::Camera})
        for (const auto& item : scene.items(type))
            world_[scene.denseIndex(item->id)] = *matrices.of(item->id);
}

const Matrix34* FrozenMotion::world(ItemId id) const {
    return scene_.item(id) ? &world_[scene_.denseIndex(id)] : nullptr;
}

} // namespace refhost
