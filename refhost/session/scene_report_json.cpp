#include <nlohmann/json.hpp>

#include "refhost/session/panel_settings.h"
#include "refhost/session/scene_report_text.h"

namespace refhost {
namespace {

using nlohmann::ordered_json;

ordered_json itemRef(const SceneReport& report, ItemId id) {
    if (id == kNullItem) return nullptr;
    return ordered_json{{"id", formatItemId(id)}, {"name", report.nameOf(id)}};
}

ordered_json triple(const Triple& t) {
    return ordered_json::array({t[0], t[1], t[2]});
}

// The panel's labels with values in the units `varnix edit --set` takes: numbers in percent or
// degrees (triples as three), choices and items by their text. Exact: written back through
// edit they store what was read.
ordered_json panelJson(const std::vector<PanelSetting>& settings) {
    ordered_json panel = ordered_json::object();
    for (const PanelSetting& p : settings) {
        switch (p.kind) {
        case PanelSetting::Kind::Choice:
            panel[p.label] = p.choice;
            break;
        case PanelSetting::Kind::Integer:
            panel[p.label] = static_cast<long long>(p.shown[0]);
            break;
        case PanelSetting::Kind::Number:
            panel[p.label] = p.shown[0];
            break;
        case PanelSetting::Kind::Three:
            panel[p.label] = p.shown;
            break;
        }
    }
    return panel;
}

ordered_json instancerJson(const SceneReport& report, const InstancerSettings& s) {
    ordered_json entries = ordered_json::array();
    for (const InstancerEntry& e : s.entries) {
        entries.push_back({
            {"Object to Clone", itemRef(report, e.object)},
            {"Density", e.density},
            {"Density Map", e.densityMap},
            {"Apply Transform", choiceLabel(kApplyTransformLabels, e.applyTransform)},
            {"Rotation", choiceLabel(kRotationLabels, e.rotationType)},
            {"Minimum Rotation", triple(e.rotationMin)},
            {"Maximum Rotation", triple(e.rotationMax)},
            {"Rotation Step", triple(e.rotationStep)},
            {"Target Item", itemRef(report, e.target)},
            {"Orientation", choiceLabel(kOrientationLabels, e.orientation)},
            {"Scaling", choiceLabel(kScalingLabels, e.scaleType)},
            {"Minimum Scale", triple(e.scaleMin)},
            {"Maximum Scale", triple(e.scaleMax)},
            {"Weight Map", e.scaleMap},
            {"panel", panelJson(entryPanelSettings(report, e))},
        });
    }
    return {{"Emitter Type", choiceLabel(kEmitterTypeLabels, s.emitterType)},
            {"Preview Type", choiceLabel(kPreviewTypeLabels, s.previewType)},
            {"Random Seed", s.seed},
            {"panel", panelJson(instancerPanelSettings(s))},
            {"Objects to Clone", std::move(entries)}};
}

ordered_json pluginJson(const SceneReport& report, const PluginReport& p) {
    ordered_json j{{"class", p.className}, {"server", p.serverName}, {"enabled", p.enabled}};
    if (p.attached) j["description"] = p.description;
    if (p.instancer) j["settings"] = instancerJson(report, *p.instancer);
    if (!p.substitutes.empty()) {
        ordered_json substitutes = ordered_json::array();
        for (const SettingSubstitute& s : p.substitutes)
            substitutes.push_back({{"object to clone", s.entry + 1},
                                   {"setting", s.setting},
                                   {"stored", s.stored},
                                   {"used", s.used}});
        j["not used as stored"] = std::move(substitutes);
    }
    return j;
}

ordered_json itemJson(const SceneReport& report, const ItemReport& item) {
    ordered_json j{{"id", formatItemId(item.id)},
                   {"type", item.type},
                   {"name", item.name},
                   {"parent", itemRef(report, item.parent)}};
    if (item.hasMesh) {
        j["points"] = item.points;
        j["polygons"] = item.polygons;
    }
    ordered_json keys = ordered_json::object();
    for (std::size_t c = 0; c < kChannelNames.size(); ++c)
        keys[kChannelNames[c]] = item.motion.keys[c];
    ordered_json positions = ordered_json::array();
    for (const PositionSample& s : item.motion.positions) {
        positions.push_back({{"at", s.label},
                             {"frame", s.frame},
                             {"time", s.time},
                             {"position", {s.position.x, s.position.y, s.position.z}}});
    }
    j["motion"] = {{"keys", std::move(keys)}, {"positions", std::move(positions)}};
    ordered_json plugins = ordered_json::array();
    for (const PluginReport& p : item.plugins)
        plugins.push_back(pluginJson(report, p));
    j["plugins"] = std::move(plugins);
    ordered_json tints = ordered_json::array();
    for (const TintGradientRecord& t : item.tints) {
        ordered_json tintKeys = ordered_json::array();
        for (const TintKeyRecord& k : t.keys)
            tintKeys.push_back({{"position", k.position}, {"colour", k.colour}});
        tints.push_back({{"surface", t.surface},
                         {"enabled", t.enabled},
                         {"readable", t.readable},
                         {"keys", std::move(tintKeys)}});
    }
    if (!tints.empty()) j["tintShaders"] = std::move(tints);
    return j;
}

} // namespace

std::string formatSceneReportJson(const SceneReport& report) {
    ordered_json items = ordered_json::array();
    for (const ItemReport& item : report.items)
        items.push_back(itemJson(report, item));
    ordered_json scenePlugins = ordered_json::array();
    for (const PluginReport& p : report.scenePlugins)
        scenePlugins.push_back(pluginJson(report, p));
    ordered_json j{{"file", report.file},
                   {"framesPerSecond", report.framesPerSecond},
                   {"firstFrame", report.firstFrame},
                   {"lastFrame", report.lastFrame},
                   {"frameStep", report.frameStep},
                   {"currentFrame", report.currentFrame},
                   {"items", std::move(items)},
                   {"scenePlugins", std::move(scenePlugins)}};
    // Names and map names are 8-bit text of any kind: replace what is not UTF-8 instead of failing.
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace refhost
