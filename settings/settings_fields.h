// The instancer's settings declared once: identifier, label, value list and range of every field.
//
// The settings panel builds its controls from these tables and the list block reads and writes
// entries through the same member pointers; defaults are the member initialisers of
// `RepresentativeSettings` and the constructor of `OstrelInstanceObject`.
#pragma once

#include "settings/representative_settings.h"

#include <array>
#include <span>
#include <string>
#include <variant>

namespace varnix {

// Value lists, indexed by the stored 32-bit value.
inline constexpr std::array<const char*, 3> emitterTypeLabels{"Points", "Polygons", "Surface"};
inline constexpr std::array<const char*, 3> previewTypeLabels{"None", "Axes", "Bounding Box"};
inline constexpr std::array<const char*, 3> applyTransformLabels{
    "After Base Transform", "Before Base Transform", "Replace Base Transform"};
inline constexpr std::array<const char*, 7> rotationTypeLabels{
    "Random",         "Particle Direction", "Point At",   "Point At (Heading)",
    "Point Downhill", "Point at Shortest",  "Parking Lot"};
inline constexpr std::array<const char*, 2> orientationLabels{"Fixed", "Spinning (per frame)"};
inline constexpr std::array<const char*, 2> scaleTypeLabels{"Random Scale", "Random Size"};

// Labels of the instancer-wide settings (fields of `OstrelInstanceObject`).
inline constexpr const char* seedLabel = "Random Seed";
inline constexpr const char* emitterTypeLabel = "Emitter Type";
inline constexpr const char* previewTypeLabel = "Preview Type";

// A pointer to one field of `RepresentativeSettings`, of any of its five value types.
using RepresentativeMember =
    std::variant<LWItemID RepresentativeSettings::*, double RepresentativeSettings::*,
                 int RepresentativeSettings::*, SettingsVector RepresentativeSettings::*,
                 std::string RepresentativeSettings::*>;

struct RepresentativeField {
    const char* identifier; // the member's name
    const char* label;      // what the panel shows
    RepresentativeMember member;
    std::span<const char* const> choices{}; // value list of a choice field; empty otherwise
    double minimum = 0.0;                   // panel range of a number; both 0: none
    double maximum = 0.0;
};

// Every field of `RepresentativeSettings`, in declaration order.
inline constexpr std::array<RepresentativeField, 14> representativeFields{{
    {"object", "Object to Clone", &RepresentativeSettings::object},
    {"density", "Density", &RepresentativeSettings::density, {}, 0.0, 1.0},
    {"densityMap", "Density Map", &RepresentativeSettings::densityMap},
    {"applyTransform", "Apply Transform", &RepresentativeSettings::applyTransform,
     applyTransformLabels},
    {"rotationType", "Rotation", &RepresentativeSettings::rotationType, rotationTypeLabels},
    {"rotationMin", "Minimum Rotation", &RepresentativeSettings::rotationMin},
    {"rotationMax", "Maximum Rotation", &RepresentativeSettings::rotationMax},
    {"rotationStep", "Rotation Step", &RepresentativeSettings::rotationStep},
    {"target", "Target Item", &RepresentativeSettings::target},
    {"orientation", "Orientation", &RepresentativeSettings::orientation, orientationLabels},
    {"scaleType", "Scaling", &RepresentativeSettings::scaleType, scaleTypeLabels},
    {"scaleMin", "Minimum Scale", &RepresentativeSettings::scaleMin},
    {"scaleMax", "Maximum Scale", &RepresentativeSettings::scaleMax},
    {"scaleMap", "Weight Map", &RepresentativeSettings::scaleMap},
}};

// Labels of the size fields when the scale type is "Random Size" (only x is used).
inline constexpr const char* minimumSizeLabel = "Minimum Size";
inline constexpr const char* maximumSizeLabel = "Maximum Size";

} // namespace varnix
