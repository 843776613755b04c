// The settings of one object that an instancer clones, and the item-ID helpers its storage uses.
//
// Defaults live in the member initialisers below and nowhere else: a default-constructed
// `RepresentativeSettings` is the fresh entry of a new instancer, and a list block of an older
// version leaves the fields it does not hold at these values. Labels, value lists and ranges of the
// fields are declared once in settings/settings_fields.h.
#pragma once

#include "framework/host/lwtypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace varnix {

// Three doubles: (x, y, z), or for angles (heading, pitch, bank) in radians.
using SettingsVector = std::array<double, 3>;

// Values of the 32-bit choice fields. Plain integers, because the scene file stores them as such
// and an older or newer file may hold a value outside the list; users of a field must accept that.
namespace ApplyTransform {
inline constexpr int After = 0;   // "After Base Transform"
inline constexpr int Before = 1;  // "Before Base Transform"
inline constexpr int Replace = 2; // "Replace Base Transform"
} // namespace ApplyTransform

namespace RotationType {
inline constexpr int Random = 0;
inline constexpr int ParticleDirection = 1;
inline constexpr int PointAt = 2;
inline constexpr int PointAtHeading = 3;
inline constexpr int PointDownhill = 4;
inline constexpr int PointAtShortest = 5;
inline constexpr int ParkingLot = 6;
} // namespace RotationType

namespace Orientation {
inline constexpr int Fixed = 0;
inline constexpr int Spinning = 1; // spinning per frame
} // namespace Orientation

namespace ScaleType {
inline constexpr int RandomScale = 0; // each axis between its minimum and maximum
inline constexpr int RandomSize = 1;  // one factor from the x components for all axes
} // namespace ScaleType

// One object to clone. A plain record: copying it is a deep copy (the map names are owned strings).
struct RepresentativeSettings {
    LWItemID object = LWITEM_NULL; // object of the scene to clone; null item: none
    double density = 1.0;          // fraction of candidate places used, 1.0 = 100 %
    std::string densityMap;        // weight vertex map scaling the density; empty: none
    int applyTransform = ApplyTransform::After;
    int rotationType = RotationType::Random;
    SettingsVector rotationMin{0.0, 0.0, 0.0};  // radians (heading, pitch, bank)
    SettingsVector rotationMax{0.0, 0.0, 0.0};  // radians
    SettingsVector rotationStep{0.0, 0.0, 0.0}; // radians; 0 on an axis: no stepping
    LWItemID target = LWITEM_NULL;              // object, light or camera aimed at (Point At types)
    int orientation = Orientation::Fixed;
    int scaleType = ScaleType::RandomSize;
    SettingsVector scaleMin{1.0, 1.0, 1.0}; // fractions, 1.0 = 100 %; Random Size reads x only
    SettingsVector scaleMax{1.0, 1.0, 1.0}; // fractions
    std::string scaleMap;                   // weight vertex map scaling the size; empty: none

    bool operator==(const RepresentativeSettings&) const = default;
};

// Item IDs are opaque pointer-sized handles that carry the host's 32-bit item number. Scene files
// store that number as a 32-bit integer; these two convert between the forms.
inline std::uint32_t itemNumber(LWItemID item) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item));
}
inline LWItemID itemFromNumber(std::uint32_t number) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(number));
}

} // namespace varnix
