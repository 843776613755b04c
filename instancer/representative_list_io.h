// The representative list block ("EMOB"): the instancer's objects to clone as stored in scene and
// object files, read and written through the host's load and save states.
//
// Layout inside the block: I4 kind tag "EMOB", I4 list version, I4 entry count, then per entry the
// fields of `representativeListLayout` in order, each present from its version on. I4 values go
// through the host's integer functions, doubles are narrowed to FP (32-bit float) and widened on
// reading, strings are zero-terminated.
#pragma once

#include "framework/host/lwio.h"
#include "settings/representative_settings.h"
#include "settings/settings_fields.h"

#include <array>
#include <vector>

namespace varnix {

inline constexpr LWID representativeListTag = LWID_('E', 'M', 'O', 'B');
inline constexpr int representativeListVersion = 1604;       // the version written
inline constexpr int oldestRepresentativeListVersion = 1500; // the oldest version read
// Names of vertex maps are read with this limit, terminator included; longer ones are cut.
inline constexpr int representativeListStringLimit = 1024;

// One stored field of an entry and the first list version that holds it.
struct RepresentativeListField {
    RepresentativeMember member;
    int sinceVersion;
};

inline constexpr std::array<RepresentativeListField, 14> representativeListLayout{{
    {&RepresentativeSettings::density, 1500},
    {&RepresentativeSettings::densityMap, 1500},
    {&RepresentativeSettings::object, 1500},
    {&RepresentativeSettings::applyTransform, 1502},
    {&RepresentativeSettings::rotationType, 1500},
    {&RepresentativeSettings::rotationMax, 1500},
    {&RepresentativeSettings::rotationMin, 1500},
    {&RepresentativeSettings::rotationStep, 1604},
    {&RepresentativeSettings::target, 1600},
    {&RepresentativeSettings::orientation, 1601},
    {&RepresentativeSettings::scaleType, 1500},
    {&RepresentativeSettings::scaleMax, 1500},
    {&RepresentativeSettings::scaleMin, 1500},
    {&RepresentativeSettings::scaleMap, 1501},
}};

// Writes the block's content (not the block itself) at the current version.
void writeRepresentativeList(const LWSaveState& state,
                             const std::vector<RepresentativeSettings>& list);

enum class RepresentativeListRead {
    Loaded,         // the list was replaced by the block's entries
    WrongTag,       // the block holds some other kind of value
    UnknownVersion, // a list version this module cannot read
    BadCount,       // a negative entry count
    Truncated,      // the data ended before the last announced entry was complete
    BadString,      // a map name without its terminator, or none where one belongs
};

// Reads the block's content into a temporary list and replaces `list` only when every entry read
// cleanly; on any other result `list` is unchanged. A block with no entries yields one default
// entry, because an instancer always has an entry to edit. Memory grows with the entries actually
// present, never with the announced count.
RepresentativeListRead readRepresentativeList(const LWLoadState& state,
                                              std::vector<RepresentativeSettings>& list);

// A fixed, user-facing text for a failed read; null for `Loaded`.
const char* representativeListReadMessage(RepresentativeListRead result);

} // namespace varnix
