// A scene item: identity, hierarchy, motion and the per-type properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/motion/item_motion.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/item_properties.h"
#include "refhost/scene/plugin_entry.h"

namespace refhost {

struct Item {
    ItemId id = kNullItem;
    ItemType type = ItemType::Object;
    std::string name;
    ItemId parent = kNullItem;   // set through Scene::setParent, which refuses cycles
    std::uint64_t loadOrder = 0; // position among all items in load order (across types)
    Vec3 pivot;
    ItemMotion motion;
    bool visible = true;  // shown in viewports
    bool active = true;   // lights: on; objects: rendered
    int displayLevel = 7; // viewport display mode, as the scene file's ShowObject writes it
    // The viewport colour that follows the level in ShowObject/ShowLight/ShowCamera ("-1 r g b":
    // a palette index, -1 for the custom colour that follows), kept as read so that saving a
    // scene changes no colour; empty: the host's default for the item's type.
    std::string displayColour;
    std::vector<PluginEntry> plugins; // custom object handlers, in order

    // Only the record that matches `type` is meaningful.
    ObjectProperties object;
    LightProperties light;
    CameraProperties camera;
    std::optional<ParticleEmitterSettings> particles;

    // An object item without a mesh (a null).
    bool isNull() const { return type == ItemType::Object && !object.mesh; }
};

} // namespace refhost
