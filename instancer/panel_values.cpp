// The getter and setter shared by the main panel and both sub-panels.
#include "framework/callback_guard.h"
#include "framework/host/lwxpanel.h"
#include "instancer/ostrel_instance_object.h"
#include "instancer/panel_controls.h"
#include "instancer/panel_summaries.h"
#include "instancer/settings_panel.h"
#include "render/render_state.h"
#include "settings/settings_fields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace varnix {

namespace {

namespace C = PanelControl;

RepresentativeSettings& editedEntry(OstrelInstanceObject& instancer) {
    instancer.editIndex = clampedEditIndex(instancer.representatives, instancer.editIndex);
    return instancer.representatives[static_cast<std::size_t>(instancer.editIndex)];
}

void copyLines(const SummaryLines& lines, std::array<SummaryBuffer, 3>& buffers) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t length = std::min(lines[i].size(), summaryCapacity - 1);
        std::memcpy(buffers[i].data(), lines[i].data(), length);
        buffers[i][length] = '\0';
    }
}

char* rotationLine(const RepresentativeSettings& entry, std::size_t line) {
    const ItemChoices& targets = panelState.lists.targets;
    copyLines(rotationSummary(entry, targets.nameAt(targets.positionOf(entry.target))),
              panelState.rotationLines);
    return panelState.rotationLines[line].data();
}

char* scalingLine(const RepresentativeSettings& entry, std::size_t line) {
    copyLines(scalingSummary(entry), panelState.scalingLines);
    return panelState.scalingLines[line].data();
}

bool choiceIn(int value, std::size_t count) {
    return value >= 0 && static_cast<std::size_t>(value) < count;
}

bool storeChoice(int& field, const void* value, std::size_t count) {
    const int chosen = *static_cast<const int*>(value);
    if (!choiceIn(chosen, count)) return false;
    field = chosen;
    return true;
}

bool storeItem(LWItemID& field, const void* value, const ItemChoices& choices) {
    const int chosen = *static_cast<const int*>(value);
    if (!choiceIn(chosen, choices.items.size())) return false;
    field = choices.items[static_cast<std::size_t>(chosen)];
    return true;
}

// Position 0 is "(none)": the empty name.
bool storeMap(std::string& field, const void* value) {
    const int chosen = *static_cast<const int*>(value);
    const std::vector<std::string>& maps = panelState.lists.weightMaps;
    if (!choiceIn(chosen, std::max<std::size_t>(maps.size(), 1))) return false;
    field = chosen == 0 ? std::string() : maps[static_cast<std::size_t>(chosen)];
    return true;
}

bool storeNumber(double& field, const void* value) {
    const double number = *static_cast<const double*>(value);
    if (!std::isfinite(number)) return false;
    field = number;
    return true;
}

bool storeVector(SettingsVector& field, const void* value) {
    const auto* numbers = static_cast<const double*>(value);
    if (!std::all_of(numbers, numbers + 3, [](double v) { return std::isfinite(v); }))
        return false;
    std::copy(numbers, numbers + 3, field.begin());
    return true;
}

void* valueOf(OstrelInstanceObject& instancer, unsigned int vid) {
    RepresentativeSettings& entry = editedEntry(instancer);
    PanelLists& lists = panelState.lists;
    switch (vid) {
    case C::RandomSeed: return &instancer.seed;
    case C::EmitterType: return &instancer.emitterType;
    case C::PreviewType: return &instancer.previewType;
    case C::EditObject: lists.rebuildEntries(instancer); return &instancer.editIndex;
    case C::ObjectToClone:
        panelState.objectPosition = lists.objects.positionOf(entry.object);
        return &panelState.objectPosition;
    case C::Density: return &entry.density;
    case C::DensityMap:
        panelState.densityMapPosition = lists.mapPosition(entry.densityMap);
        return &panelState.densityMapPosition;
    case C::ApplyTransform: return &entry.applyTransform;
    case C::Rotation: return &entry.rotationType;
    case C::RotationLine1: return rotationLine(entry, 0);
    case C::RotationLine2: return rotationLine(entry, 1);
    case C::RotationLine3: return rotationLine(entry, 2);
    case C::MinimumRotation: return entry.rotationMin.data();
    case C::MaximumRotation: return entry.rotationMax.data();
    case C::RotationStep: return entry.rotationStep.data();
    case C::TargetItem:
        panelState.targetPosition = lists.targets.positionOf(entry.target);
        return &panelState.targetPosition;
    case C::Orientation: return &entry.orientation;
    case C::Scaling: return &entry.scaleType;
    case C::ScalingLine1: return scalingLine(entry, 0);
    case C::ScalingLine2: return scalingLine(entry, 1);
    case C::ScalingLine3: return scalingLine(entry, 2);
    case C::MinimumScale:
    case C::MinimumSize: return entry.scaleMin.data();
    case C::MaximumScale:
    case C::MaximumSize: return entry.scaleMax.data();
    case C::WeightMap:
        panelState.scaleMapPosition = lists.mapPosition(entry.scaleMap);
        return &panelState.scaleMapPosition;
    case C::JustCastShadows: return &justCastShadows;
    default: return nullptr;
    }
}

bool store(OstrelInstanceObject& instancer, unsigned int vid, const void* value) {
    RepresentativeSettings& entry = editedEntry(instancer);
    const PanelLists& lists = panelState.lists;
    switch (vid) {
    case C::RandomSeed: instancer.seed = *static_cast<const int*>(value); return true;
    case C::EmitterType: return storeChoice(instancer.emitterType, value, emitterTypeLabels.size());
    case C::PreviewType: return storeChoice(instancer.previewType, value, previewTypeLabels.size());
    case C::EditObject:
        return storeChoice(instancer.editIndex, value, instancer.representatives.size());
    case C::ObjectToClone: return storeItem(entry.object, value, lists.objects);
    case C::Density: return storeNumber(entry.density, value);
    case C::DensityMap: return storeMap(entry.densityMap, value);
    case C::ApplyTransform:
        return storeChoice(entry.applyTransform, value, applyTransformLabels.size());
    case C::Rotation: return storeChoice(entry.rotationType, value, rotationTypeLabels.size());
    case C::MinimumRotation: return storeVector(entry.rotationMin, value);
    case C::MaximumRotation: return storeVector(entry.rotationMax, value);
    case C::RotationStep: return storeVector(entry.rotationStep, value);
    case C::TargetItem: return storeItem(entry.target, value, lists.targets);
    case C::Orientation: return storeChoice(entry.orientation, value, orientationLabels.size());
    case C::Scaling: return storeChoice(entry.scaleType, value, scaleTypeLabels.size());
    case C::MinimumScale: return storeVector(entry.scaleMin, value);
    case C::MaximumScale: return storeVector(entry.scaleMax, value);
    case C::MinimumSize: return storeNumber(entry.scaleMin[0], value);
    case C::MaximumSize: return storeNumber(entry.scaleMax[0], value);
    case C::WeightMap: return storeMap(entry.scaleMap, value);
    case C::JustCastShadows: justCastShadows = *static_cast<const int*>(value) != 0; return true;
    default: return false; // buttons, summary lines and IDs of no control
    }
}

} // namespace

void* getPanelValue(void* instance, unsigned int vid) {
    return guardCallback(static_cast<void*>(nullptr), [&]() -> void* {
        OstrelInstanceObject* instancer = instancerOf(instance);
        return instancer ? valueOf(*instancer, vid) : nullptr;
    });
}

int setPanelValue(void* instance, unsigned int vid, void* value) {
    return guardCallback(LWXPRC_NONE, [&] {
        if (vid < C::FirstValue || vid > C::LastValue || !value) return LWXPRC_NONE;
        OstrelInstanceObject* instancer = instancerOf(instance);
        if (!instancer || !store(*instancer, vid, value)) return LWXPRC_NONE;
        return LWXPRC_DFLT;
    });
}

} // namespace varnix
