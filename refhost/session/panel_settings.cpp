#include "refhost/session/panel_settings.h"

#include <numbers>

#include "refhost/session/setting_text.h"

namespace refhost {
namespace {

using Kind = PanelSetting::Kind;
using Unit = PanelSetting::Unit;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

PanelSetting choice(const char* label, std::string text) {
    PanelSetting s;
    s.label = label;
    s.choice = std::move(text);
    return s;
}

PanelSetting number(const char* label, double shown, Unit unit, Kind kind = Kind::Number) {
    PanelSetting s;
    s.label = label;
    s.kind = kind;
    s.shown = {shown, 0.0, 0.0};
    s.unit = unit;
    return s;
}

PanelSetting triple(const char* label, const Triple& stored, Unit unit) {
    const double scale = unit == Unit::Percent ? 100.0 : kDegreesPerRadian;
    PanelSetting s;
    s.label = label;
    s.kind = Kind::Three;
    s.shown = {stored[0] * scale, stored[1] * scale, stored[2] * scale};
    s.unit = unit;
    return s;
}

std::string mapName(const std::string& map) {
    return map.empty() ? "(none)" : map;
}

std::string oneNumber(double shown, Unit unit) {
    const std::string n = settingNumber(shown);
    return unit == Unit::Percent ? n + " %" : unit == Unit::Degrees ? n + " deg" : n;
}

bool pointsAtTarget(int rotationType) {
    return rotationType == 2 || rotationType == 3; // "Point At", "Point At (Heading)"
}

} // namespace

std::string PanelSetting::text() const {
    switch (kind) {
    case Kind::Choice:
        return choice;
    case Kind::Integer:
        return std::to_string(static_cast<long long>(shown[0]));
    case Kind::Number:
        return oneNumber(shown[0], unit);
    case Kind::Three:
        return oneNumber(shown[0], unit) + ", " + oneNumber(shown[1], unit) + ", " +
               oneNumber(shown[2], unit);
    }
    return {};
}

std::vector<PanelSetting> instancerPanelSettings(const InstancerSettings& s) {
    return {number("Random Seed", s.seed, Unit::None, Kind::Integer),
            choice("Emitter Type", choiceLabel(kEmitterTypeLabels, s.emitterType)),
            choice("Preview Type", choiceLabel(kPreviewTypeLabels, s.previewType))};
}

std::vector<PanelSetting> entryPanelSettings(const SceneReport& report, const InstancerEntry& e) {
    std::vector<PanelSetting> out{
        choice("Object to Clone", report.nameOf(e.object)),
        number("Density", e.density * 100.0, Unit::Percent),
        choice("Density Map", mapName(e.densityMap)),
        choice("Apply Transform", choiceLabel(kApplyTransformLabels, e.applyTransform)),
        choice("Rotation", choiceLabel(kRotationLabels, e.rotationType)),
        choice("Scaling", choiceLabel(kScalingLabels, e.scaleType)),
        // The rotation sub-panel.
        triple("Minimum Rotation", e.rotationMin, Unit::Degrees),
        triple("Maximum Rotation", e.rotationMax, Unit::Degrees),
        triple("Rotation Step", e.rotationStep, Unit::Degrees),
        choice("Orientation", choiceLabel(kOrientationLabels, e.orientation)),
    };
    if (pointsAtTarget(e.rotationType))
        out.push_back(choice("Target Item", report.nameOf(e.target)));
    // The scaling sub-panel: "Random Size" shows and sets the x components only.
    if (e.scaleType == 1) {
        out.push_back(number("Minimum Size", e.scaleMin[0] * 100.0, Unit::Percent));
        out.push_back(number("Maximum Size", e.scaleMax[0] * 100.0, Unit::Percent));
    } else {
        out.push_back(triple("Minimum Scale", e.scaleMin, Unit::Percent));
        out.push_back(triple("Maximum Scale", e.scaleMax, Unit::Percent));
    }
    out.push_back(choice("Weight Map", mapName(e.scaleMap)));
    return out;
}

} // namespace refhost
