// Operations on an instancer's list of objects to clone that need no handler object: the
// description line, item renumbering, the object check and list editing. `OstrelInstanceObject`
// forwards to these with its own fields and the host's services.
#pragma once

#include "framework/host/lwrender.h"
#include "settings/representative_settings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace varnix {

using RepresentativeList = std::vector<RepresentativeSettings>;

// Longest description line, in characters.
inline constexpr std::size_t descriptionLineLimit = 250;

// "Varnix", then ": " before the first entry's object name and ", " before every further one, cut
// to its first 250 characters. Names come from `itemInfo` (null: no service, every name empty); an
// entry without an object contributes an empty name. The result is plain text, never a format.
std::string describeRepresentatives(const RepresentativeList& list, const LWItemInfo* itemInfo);

// `pairs`: (old, new) item IDs one after the other, ended by an old ID of LWITEM_NULL (null: no
// pairs). Returns the new ID of the first pair whose old ID is `id`, else `id`.
LWItemID renumberedItem(LWItemID id, const LWItemID* pairs);

// Applies `renumberedItem` to each entry's object and target.
void renumberRepresentatives(RepresentativeList& list, const LWItemID* pairs);

// The object check: when `entry.object` is not among the scene's objects (walked with
// `itemInfo` first/next over LWI_OBJECT), it becomes the scene's first object, or none when the
// scene has no objects. Rewrites the stored setting. Without the service (null) nothing changes.
void checkObject(RepresentativeSettings& entry, const LWItemInfo* itemInfo);

// `editIndex` forced into 0 .. size - 1 (0 for an empty list).
int clampedEditIndex(const RepresentativeList& list, int editIndex);

// Puts a copy of the entry at `editIndex` directly after it and makes the copy the edited entry.
// An out-of-range `editIndex` is clamped first; an empty list gets one default entry instead.
void insertRepresentativeCopy(RepresentativeList& list, int& editIndex);

// Takes out the entry at `editIndex` unless it is the only one (returns false, nothing changed);
// later entries move down one place and `editIndex` stays on an existing entry.
bool removeRepresentative(RepresentativeList& list, int& editIndex);

} // namespace varnix
