// What `varnix info` shows of a scene: its timing, every item with its hierarchy, mesh size and
// motion, the plug-ins on each item and on the scene, every Varnix instancer's description
// and settings as the loaded module saves them, and the tint gradients on each object's surfaces. Built once from an attached session; the text
// and JSON forms (scene_report_text.h) only format it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/item_label.h"
#include "refhost/session/setting_substitutes.h"
#include "refhost/session/tint_gradient_record.h"

namespace refhost {

class HostSession;

// Channel names in channel order ("Position X" .. "Scale Z").
extern const std::array<const char*, 9> kChannelNames;

struct PositionSample {
    const char* label = ""; // "first", "current", "last"
    int frame = 0;
    double time = 0.0; // seconds
    Vec3 position;     // world position of the item's pivot
};

struct MotionSummary {
    std::array<std::size_t, 9> keys{};       // keys per channel, kChannelNames order
    std::array<PositionSample, 3> positions; // at the first, current and last frames
};

struct PluginReport {
    std::string className;
    std::string serverName;
    bool enabled = true;
    bool attached = false;   // the module serves it and an instance exists
    std::string description; // the module's describe line; empty when not attached
    // Varnix custom objects only: the settings the module uses (settingsInUse), and the settings
    // it does not use as the scene stores them.
    std::optional<InstancerSettings> instancer;
    std::vector<SettingSubstitute> substitutes;
};

struct ItemReport {
    ItemId id = kNullItem;
    std::string type; // "Object", "Null", "Light", "Camera"
    std::string name;
    ItemId parent = kNullItem;
    std::string parentName; // empty without a parent
    bool hasMesh = false;
    std::size_t points = 0; // of the item's layer
    std::size_t polygons = 0;
    MotionSummary motion;
    std::vector<PluginReport> plugins;
    std::vector<TintGradientRecord> tints; // the tint shaders on the mesh's surfaces
};

struct SceneReport {
    std::string file;
    double framesPerSecond = 30.0;
    int firstFrame = 1;
    int lastFrame = 1;
    int frameStep = 1;
    int currentFrame = 0;
    std::vector<ItemReport> items; // objects, lights, cameras, each in load order
    std::vector<PluginReport> scenePlugins;

    // The name of item `id` for display: its name, "(none)" for the null item, or
    // "(missing 0xHHHHHHHH)" for an ID the scene does not hold.
    std::string nameOf(ItemId id) const;
};

// Reads the report from an attached session. Instancer settings come from each instance's text
// save, decoded by the host (instancer_settings.h); the entries' saved text is not changed.
// Throws SessionError naming the scene file, the item and the plug-in when a save fails or its
// text cannot be decoded.
SceneReport buildSceneReport(HostSession& session);

} // namespace refhost
