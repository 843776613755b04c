#include "refhost/session/scene_report.h"

#include <algorithm>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/session/host_session.h"
#include "refhost/session/session_error.h"

namespace refhost {

const std::array<const char*, 9> kChannelNames{"Position X", "Position Y", "Position Z",
                                               "Heading",    "Pitch",      "Bank",
                                               "Scale X",    "Scale Y",    "Scale Z"};

std::string SceneReport::nameOf(ItemId id) const {
    if (id == kNullItem) return "(none)";
    // buildSceneReport lists items by ascending ID (objects, lights, cameras, each in load
    // order), so a report of any size answers in log time; a list in another order is searched.
    const auto byId = std::lower_bound(items.begin(), items.end(), id,
                                       [](const ItemReport& item, ItemId x) { return item.id < x; });
    if (byId != items.end() && byId->id == id) return byId->name;
    for (const ItemReport& item : items)
        if (item.id == id) return item.name;
    return "(missing " + formatItemId(id) + ")";
}

namespace {

const char* typeName(const Item& item) {
    switch (item.type) {
    case ItemType::Object:
        return item.isNull() ? "Null" : "Object";
    case ItemType::Light:
        return "Light";
    case ItemType::Camera:
        return "Camera";
    }
    return "Item";
}

// The world matrices at the first, current and last frames, shared by every item's summary.
struct SampleTimes {
    std::array<std::pair<const char*, int>, 3> frames;
    std::array<WorldMatrices, 3> worlds;

    explicit SampleTimes(const Scene& scene)
        : frames{{{"first", scene.firstFrame},
                  {"current", scene.currentFrame},
                  {"last", scene.lastFrame}}},
          worlds{WorldMatrices(scene, scene.timeOfFrame(scene.firstFrame)),
                 WorldMatrices(scene, scene.timeOfFrame(scene.currentFrame)),
                 WorldMatrices(scene, scene.timeOfFrame(scene.lastFrame))} {}
};

MotionSummary motionOf(const Scene& scene, const Item& item, SampleTimes& samples) {
    MotionSummary motion;
    for (int c = 0; c < kChannelCount; ++c)
        motion.keys[c] = item.motion.channel(static_cast<Channel>(c)).keys().size();
    for (std::size_t i = 0; i < samples.frames.size(); ++i) {
        PositionSample& sample = motion.positions[i];
        sample.label = samples.frames[i].first;
        sample.frame = samples.frames[i].second;
        sample.time = scene.timeOfFrame(sample.frame);
        // The world position of the pivot, as LWIP_W_POSITION answers it.
        if (const auto world = samples.worlds[i].of(item.id))
            sample.position = applyPoint(*world, item.pivot);
    }
    return motion;
}

PluginReport pluginOf(HostSession& session, ItemId item, std::size_t index,
                      const PluginEntry& entry) {
    PluginReport report{entry.className, entry.serverName, entry.enabled, false, {}, {}, {}};
    AttachedPlugin* found = session.find(item, index);
    if (!found) return report;
    AttachedPlugin& plugin = *found;
    report.attached = true;
    if (const char* line = plugin.instance.describe()) report.description = line;
    if (entry.className == kInstancerServerClass && entry.serverName == kVarnixServerName) {
        const std::string text = session.savedText(plugin);
        try {
            const InstancerSettings stored = decodeInstancerSettings(text);
            report.instancer = settingsInUse(stored);
            report.substitutes = settingSubstitutes(stored);
        } catch (const SessionError& e) {
            throw SessionError(session.place(item, entry.className, entry.serverName) +
                               ": the saved settings cannot be read: " + e.what());
        }
    }
    return report;
}

} // namespace

SceneReport buildSceneReport(HostSession& session) {
    const Scene& scene = session.scene();
    SceneReport report;
    report.file = session.sceneFile();
    report.framesPerSecond = scene.framesPerSecond;
    report.firstFrame = scene.firstFrame;
    report.lastFrame = scene.lastFrame;
    report.frameStep = scene.frameStep;
    report.currentFrame = scene.currentFrame;

    SampleTimes samples(scene);
    for (ItemType type : {ItemType::Object, ItemType::Light, ItemType::Camera}) {
        for (const std::unique_ptr<Item>& item : scene.items(type)) {
            ItemReport r;
            r.id = item->id;
            r.type = typeName(*item);
            r.name = item->name;
            r.parent = item->parent;
            if (const Item* parent = scene.item(item->parent)) r.parentName = parent->name;
            if (item->type == ItemType::Object && item->object.mesh) {
                if (const MeshLayer* layer = item->object.mesh->layer(item->object.layer)) {
                    r.hasMesh = true;
                    r.points = layer->points.size();
                    r.polygons = layer->polygons.size();
                }
                r.tints = tintGradients(*item->object.mesh);
            }
            r.motion = motionOf(scene, *item, samples);
            for (std::size_t i = 0; i < item->plugins.size(); ++i)
                r.plugins.push_back(pluginOf(session, item->id, i, item->plugins[i]));
            report.items.push_back(std::move(r));
        }
    }
    for (std::size_t i = 0; i < scene.plugins.size(); ++i)
        report.scenePlugins.push_back(pluginOf(session, kNullItem, i, scene.plugins[i]));
    return report;
}

} // namespace refhost
