// The Varnix instancer's settings as the host reads them back from the text an instance saved:
// the chunks "EMIT", "EMOB", "PREV" and "SEED" inside its "PLUG" block, with the panel's labels
// and value lists, so the host can show what an instancer holds without asking the module.
//
// Layout of the saved text (the module writes it through the text save state):
//   { PLUG
//     { EMIT  "INTV" tag, emitter type }      { PREV  "INTV" tag, preview type }
//     { EMOB  "EMOB" tag, list version, count, then per entry: density, density map, object,
//             apply transform (>= 1502), rotation type, maximum rotation, minimum rotation,
//             rotation step (>= 1604), target (>= 1600), orientation (>= 1601), scaling,
//             maximum scale, minimum scale, weight map (>= 1501) }
//     { SEED  "INTV" tag, seed }
//   }
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "refhost/scene/item_id.h"

namespace refhost {

inline constexpr const char* kInstancerServerClass = "CustomObjHandler";
inline constexpr const char* kVarnixServerName = "Varnix";

// Value lists, indexed by the stored value.
inline constexpr std::array<const char*, 3> kEmitterTypeLabels{"Points", "Polygons", "Surface"};
inline constexpr std::array<const char*, 3> kPreviewTypeLabels{"None", "Axes", "Bounding Box"};
inline constexpr std::array<const char*, 3> kApplyTransformLabels{
    "After Base Transform", "Before Base Transform", "Replace Base Transform"};
inline constexpr std::array<const char*, 7> kRotationLabels{
    "Random",         "Particle Direction", "Point At",   "Point At (Heading)",
    "Point Downhill", "Point at Shortest",  "Parking Lot"};
inline constexpr std::array<const char*, 2> kOrientationLabels{"Fixed", "Spinning (per frame)"};
inline constexpr std::array<const char*, 2> kScalingLabels{"Random Scale", "Random Size"};

// The label of `value` in `labels`, or "unknown (N)" for a value outside the list.
std::string choiceLabel(std::span<const char* const> labels, int value);

using Triple = std::array<double, 3>;

// One object to clone. Defaults are what an entry holds when the text has no value for it.
struct InstancerEntry {
    ItemId object = kNullItem;      // "Object to Clone"
    double density = 1.0;           // "Density", fraction
    std::string densityMap;         // "Density Map"; empty: none
    int applyTransform = 0;         // "Apply Transform", kApplyTransformLabels
    int rotationType = 0;           // "Rotation", kRotationLabels
    Triple rotationMin{};           // "Minimum Rotation", radians (heading, pitch, bank)
    Triple rotationMax{};           // "Maximum Rotation"
    Triple rotationStep{};          // "Rotation Step"
    ItemId target = kNullItem;      // "Target Item"
    int orientation = 0;            // "Orientation", kOrientationLabels
    int scaleType = 1;              // "Scaling", kScalingLabels
    Triple scaleMin{1.0, 1.0, 1.0}; // "Minimum Scale", fractions
    Triple scaleMax{1.0, 1.0, 1.0}; // "Maximum Scale"
    std::string scaleMap;           // "Weight Map"; empty: none

    bool operator==(const InstancerEntry&) const = default;
};

struct InstancerSettings {
    int emitterType = 0; // "Emitter Type", kEmitterTypeLabels
    int previewType = 0; // "Preview Type", kPreviewTypeLabels
    int seed = 0;        // "Random Seed"
    int listVersion = 0; // version of the "EMOB" block; 0 when the text has none
    std::vector<InstancerEntry> entries;

    bool operator==(const InstancerSettings&) const = default;
};

// Decodes the text of one instancer. Chunks absent from the text keep the defaults above (the
// seed stays 0: its default depends on the item). Throws SessionError with "line N: reason" for
// a missing "PLUG" block, a wrong kind tag, an unknown list version, a negative count or a value
// cut short.
InstancerSettings decodeInstancerSettings(const std::string& savedText);

} // namespace refhost
