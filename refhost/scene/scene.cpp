#include "refhost/scene/scene.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace refhost {

std::vector<PluginEntry*> Scene::pluginsOfClass(const std::string& className) {
    std::vector<PluginEntry*> out;
    for (PluginEntry& p : plugins)
        if (p.className == className) out.push_back(&p);
    return out;
}

Item& Scene::addItem(ItemType type, std::string name) {
    auto& list = items_[index(type)];
    if (list.size() > kMaxItemIndex) throw std::length_error("too many items of one type");
    auto it = std::make_unique<Item>();
    it->id = makeItemId(type, static_cast<std::uint32_t>(list.size()));
    it->type = type;
    it->name = std::move(name);
    it->loadOrder = nextLoadOrder_++;
    list.push_back(std::move(it));
    return *list.back();
}

Item& Scene::addObject(std::string name, std::shared_ptr<ObjectMesh> mesh, int layer) {
    Item& it = addItem(ItemType::Object, std::move(name));
    it.object.mesh = std::move(mesh);
    it.object.layer = layer;
    return it;
}

Item& Scene::addLight(std::string name, LightType type) {
    Item& it = addItem(ItemType::Light, std::move(name));
    it.light.type = type;
    return it;
}

Item& Scene::addCamera(std::string name) {
    Item& it = addItem(ItemType::Camera, std::move(name));
    if (currentCamera == kNullItem) currentCamera = it.id;
    return it;
}

const Item* Scene::item(ItemId id) const {
    ItemType type;
    if (!itemIdType(id, type)) return nullptr;
    const auto& list = items_[index(type)];
    std::uint32_t i = itemIdIndex(id);
    return i < list.size() ? list[i].get() : nullptr;
}

Item* Scene::item(ItemId id) {
    return const_cast<Item*>(static_cast<const Scene&>(*this).item(id));
}

const Item* Scene::findByName(const std::string& name) const {
    for (const auto& list : items_)
        for (const auto& it : list)
            if (it->name == name) return it.get();
    return nullptr;
}

Item* Scene::findByName(const std::string& name) {
    return const_cast<Item*>(static_cast<const Scene&>(*this).findByName(name));
}

std::size_t Scene::itemCount() const {
    std::size_t n = 0;
    for (const auto& list : items_)
        n += list.size();
    return n;
}

ItemId Scene::first(ItemType type) const {
    const auto& list = items_[index(type)];
    return list.empty() ? kNullItem : list.front()->id;
}

ItemId Scene::next(ItemId id) const {
    ItemType type;
    if (!item(id) || !itemIdType(id, type)) return kNullItem;
    const auto& list = items_[index(type)];
    std::size_t i = itemIdIndex(id) + 1;
    return i < list.size() ? list[i]->id : kNullItem;
}

std::vector<ItemId> Scene::children(ItemId parent) const {
    std::vector<const Item*> found;
    for (const auto& list : items_)
        for (const auto& it : list)
            if (it->parent == parent) found.push_back(it.get());
    std::sort(found.begin(), found.end(),
              [](const Item* a, const Item* b) { return a->loadOrder < b->loadOrder; });
    std::vector<ItemId> ids;
    ids.reserve(found.size());
    for (const Item* it : found)
        ids.push_back(it->id);
    return ids;
}

// The child of `parent` with the smallest load order above `after` (linear scan: the host's
// walks call this once per child, so no list is built).
ItemId Scene::childAfter(ItemId parent, std::uint64_t after, bool fromStart) const {
    const Item* best = nullptr;
    for (const auto& list : items_)
        for (const auto& it : list)
            if (it->parent == parent && (fromStart || it->loadOrder > after) &&
                (!best || it->loadOrder < best->loadOrder))
                best = it.get();
    return best ? best->id : kNullItem;
}

ItemId Scene::firstChild(ItemId parent) const {
    if (parent != kNullItem && !item(parent)) return kNullItem;
    return childAfter(parent, 0, true);
}

ItemId Scene::nextChild(ItemId parent, ItemId child) const {
    if (parent != kNullItem && !item(parent)) return kNullItem;
    const Item* c = item(child);
    if (!c || c->parent != parent) return kNullItem;
    return childAfter(parent, c->loadOrder, false);
}

ItemId Scene::parentOf(ItemId id) const {
    const Item* it = item(id);
    return it ? it->parent : kNullItem;
}

bool Scene::setParent(ItemId child, ItemId parent) {
    Item* c = item(child);
    if (!c) return false;
    if (parent != kNullItem) {
        if (!item(parent) || parent == child) return false;
        // Walk up from the new parent; meeting the child means a cycle. The walk is bounded by
        // the item count so a damaged hierarchy cannot hang it.
        std::size_t steps = itemCount();
        for (ItemId p = parent; p != kNullItem && steps > 0; p = parentOf(p), --steps)
            if (p == child) return false;
    }
    c->parent = parent;
    return true;
}

std::size_t Scene::denseIndex(ItemId id) const {
    ItemType type = ItemType::Object;
    itemIdType(id, type);
    std::size_t offset = 0;
    for (std::size_t t = 0; t < index(type); ++t)
        offset += items_[t].size();
    return offset + itemIdIndex(id);
}

Item& Scene::itemAt(std::size_t dense) {
    for (auto& list : items_) {
        if (dense < list.size()) return *list[dense];
        dense -= list.size();
    }
    throw std::out_of_range("no item at that index");
}

std::vector<std::size_t> Scene::setParents(std::span<const ParentLink> links) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t n = itemCount();
    // The hierarchy as it will be: parent[i] is the dense index of item i's parent, or kNone.
    std::vector<std::size_t> parent(n, kNone);
    std::vector<std::size_t> linkOf(n, kNone); // the link that sets item i's parent
    for (std::size_t i = 0; i < n; ++i)
        if (const ItemId p = itemAt(i).parent; item(p)) parent[i] = denseIndex(p);
    std::vector<std::size_t> leftOut;
    for (std::size_t k = 0; k < links.size(); ++k) {
        const ParentLink& link = links[k];
        if (!item(link.child) || link.child == link.parent ||
            (link.parent != kNullItem && !item(link.parent))) {
            leftOut.push_back(k);
            continue;
        }
        const std::size_t c = denseIndex(link.child);
        parent[c] = link.parent == kNullItem ? kNone : denseIndex(link.parent);
        linkOf[c] = k;
    }

    // Each item has one parent, so every walk up ends at a root or runs into a cycle; each item
    // is walked once. A cycle is broken at its last link.
    enum : std::uint8_t { unseen, onWalk, done };
    std::vector<std::uint8_t> state(n, unseen);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < n; ++start) {
        std::size_t i = start;
        while (i != kNone && state[i] == unseen) {
            state[i] = onWalk;
            walk.push_back(i);
            i = parent[i];
        }
        if (i != kNone && state[i] == onWalk) {
            std::size_t last = i; // the cycle runs from i to the end of the walk
            for (auto j = walk.rbegin(); j != walk.rend(); ++j) {
                if (linkOf[*j] != kNone && (linkOf[last] == kNone || linkOf[*j] > linkOf[last]))
                    last = *j;
                if (*j == i) break;
            }
            if (linkOf[last] != kNone) leftOut.push_back(linkOf[last]); // else damaged before
            parent[last] = kNone;
        }
        for (std::size_t j : walk)
            state[j] = done;
        walk.clear();
    }

    for (std::size_t i = 0; i < n; ++i)
        if (linkOf[i] != kNone) itemAt(i).parent = parent[i] == kNone ? kNullItem : itemAt(parent[i]).id;
    std::sort(leftOut.begin(), leftOut.end());
    return leftOut;
}

} // namespace refhost
