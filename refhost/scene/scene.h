// The reference host's scene: timing, items in load order per type, hierarchy, scene-wide
// settings and scene plug-ins. Item transforms are in scene_transform.h.
//
// Threading: reads are const and may run on any number of threads at once; changes need
// exclusive access. Items live at stable addresses until the scene is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "refhost/scene/item.h"
#include "refhost/scene/plugin_entry.h"
#include "refhost/scene/scene_settings.h"

namespace refhost {

// One item's new parent, for Scene::setParents.
struct ParentLink {
    ItemId child = kNullItem;
    ItemId parent = kNullItem; // the null item: no parent
};

class Scene {
public:
    Scene() = default;
    Scene(Scene&&) noexcept = default;
    Scene& operator=(Scene&&) noexcept = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- Time -----------------------------------------------------------------------------
    double framesPerSecond = 30.0;
    int firstFrame = 1;
    int lastFrame = 60;
    int frameStep = 1;
    int currentFrame = 0;

    // Seconds of `frame` (frame / frames per second).
    double timeOfFrame(double frame) const { return frame / framesPerSecond; }
    double currentTime() const { return timeOfFrame(currentFrame); }

    // --- Scene-wide settings --------------------------------------------------------------
    AmbientLight ambient;
    Backdrop backdrop;
    Fog fog;
    RenderOptions render;
    ItemId currentCamera = kNullItem; // the first camera added becomes current
    std::vector<PluginEntry> plugins; // volumetric, pixel filter, ... handlers in scene order

    // Scene plug-ins of one class ("VolumetricHandler", "PixelFilterHandler"), in order.
    std::vector<PluginEntry*> pluginsOfClass(const std::string& className);

    // --- Items ----------------------------------------------------------------------------
    // Adds an item at the end of its type's load order and answers it. Its ID follows the
    // host's scheme. Throws std::length_error past 2^28 items of one type.
    Item& addItem(ItemType type, std::string name);
    // An object showing layer `layer` of `mesh` (a null object when `mesh` is null).
    Item& addObject(std::string name, std::shared_ptr<ObjectMesh> mesh = nullptr, int layer = 1);
    Item& addNull(std::string name) { return addObject(std::move(name)); }
    Item& addLight(std::string name, LightType type = LightType::Distant);
    Item& addCamera(std::string name);

    // The item with `id`; null for the null item and for unknown IDs.
    Item* item(ItemId id);
    const Item* item(ItemId id) const;
    // The first item (objects, then lights, then cameras, each in load order) named `name`.
    const Item* findByName(const std::string& name) const;
    Item* findByName(const std::string& name);

    std::size_t count(ItemType type) const { return items_[index(type)].size(); }
    std::size_t itemCount() const;
    // Every item numbered 0 .. itemCount() - 1 (objects, lights, cameras, each in load order), for
    // tables indexed by item; `id` must name an item of this scene.
    std::size_t denseIndex(ItemId id) const;
    const std::vector<std::unique_ptr<Item>>& items(ItemType type) const {
        return items_[index(type)];
    }

    // --- Hierarchy and walks (host order: load order) -------------------------------------
    ItemId first(ItemType type) const;
    // The next item of the same type, or the null item after the last and for unknown IDs.
    ItemId next(ItemId id) const;
    // Children of `parent` (any type) in load order; `parent` may be the null item (roots).
    std::vector<ItemId> children(ItemId parent) const;
    ItemId firstChild(ItemId parent) const;
    // The child of `parent` after `child`, or the null item.
    ItemId nextChild(ItemId parent, ItemId child) const;
    ItemId parentOf(ItemId id) const;

    // Makes `parent` the parent of `child` (null item: no parent). Refuses, answering false and
    // changing nothing, when either item is unknown, when they are the same item, or when
    // `parent` is `child` or one of its descendants (that would make a cycle).
    bool setParent(ItemId child, ItemId parent);
    // Sets many parents at once, in time linear in the number of items and links (setParent walks
    // up from the parent each time, which is quadratic over a deep chain). Links apply in order, a
    // later link of the same child replacing an earlier one. Answers the indices (ascending) of
    // the links left out: those naming an unknown item or the child as its own parent, and, for
    // every parent cycle the links would close, the cycle's last link (the one a setParent in
    // link order would have refused), whose child is then left without a parent.
    std::vector<std::size_t> setParents(std::span<const ParentLink> links);

private:
    static std::size_t index(ItemType t) { return static_cast<std::size_t>(t); }
    // The item of denseIndex `dense`.
    Item& itemAt(std::size_t dense);
    ItemId childAfter(ItemId parent, std::uint64_t after, bool fromStart) const;

    std::vector<std::unique_ptr<Item>> items_[kItemTypeCount];
    std::uint64_t nextLoadOrder_ = 0;
};

} // namespace refhost
