/*
 * Implements the list operations behind an instancer's description, item renumbering and editing.
 * They work only on their arguments, so the caller owns the list and the edit index, which the
 * insert and remove functions update together.
 */
#include "settings/representative_list_ops.h"

#include <algorithm>
#include <iterator>

namespace varnix {

// Entries named Tree and Rock give "Varnix: Tree, Rock"; an empty list gives just "Varnix". An
// unnamed entry still adds its separator.
std::string describeRepresentatives(const RepresentativeList& list, const LWItemInfo* itemInfo) {
    std::string line = "Varnix";
    bool first = true;
    for (const RepresentativeSettings& entry : list) {
        line += first ? ": " : ", ";
        first = false;
        const char* name = nullptr;
        if (itemInfo && itemInfo->name && entry.object != LWITEM_NULL)
            name = itemInfo->name(entry.object);
        // Appending a null pointer to a string is undefined, so a missing name is skipped.
        if (name) line += name;
        // Stop early: a long list of long names need not be assembled only to be cut.
        if (line.size() >= descriptionLineLimit) break;
    }
    if (line.size() > descriptionLineLimit) line.resize(descriptionLineLimit);
    return line;
}

LWItemID renumberedItem(LWItemID id, const LWItemID* pairs) {
    if (!pairs) return id;
    // The first match returns at once, so pairs are not chained: with (A, B) and (B, C), A becomes
    // B. A null `id` stays null, since the null old ID ends the loop.
    for (const LWItemID* pair = pairs; pair[0] != LWITEM_NULL; pair += 2) {
        if (pair[0] == id) return pair[1];
    }
    return id;
}

void renumberRepresentatives(RepresentativeList& list, const LWItemID* pairs) {
    for (RepresentativeSettings& entry : list) {
        entry.object = renumberedItem(entry.object, pairs);
        entry.target = renumberedItem(entry.target, pairs);
    }
}

void checkObject(RepresentativeSettings& entry, const LWItemInfo* itemInfo) {
    if (!itemInfo || !itemInfo->first || !itemInfo->next) return;
    const LWItemID first = itemInfo->first(LWI_OBJECT, LWITEM_NULL);
    // In a scene without objects the loop never runs and the entry's object becomes null.
    for (LWItemID item = first; item != LWITEM_NULL; item = itemInfo->next(item)) {
        if (item == entry.object) return;
    }
    entry.object = first;
}

int clampedEditIndex(const RepresentativeList& list, int editIndex) {
    if (list.empty() || editIndex < 0) return 0;
    return std::min(editIndex, static_cast<int>(list.size()) - 1);
}

void insertRepresentativeCopy(RepresentativeList& list, int& editIndex) {
    if (list.empty()) {
        list.emplace_back();
        editIndex = 0;
        return;
    }
    editIndex = clampedEditIndex(list, editIndex);
    // Copy before inserting: inserting may move the entry that is being copied.
    RepresentativeSettings copy = list[static_cast<std::size_t>(editIndex)];
    // After the last entry the insert position is the list's end, which is valid.
    list.insert(std::next(list.begin(), editIndex + 1), std::move(copy));
    ++editIndex;
}

bool removeRepresentative(RepresentativeList& list, int& editIndex) {
    // Also refuses an empty list, so the erase below has an entry to remove.
    if (list.size() <= 1) return false;
    editIndex = clampedEditIndex(list, editIndex);
    list.erase(std::next(list.begin(), editIndex));
    // Removing index 2 of three entries moves the index to 1; removing index 1 keeps it, now on
    // the former third entry.
    if (editIndex == static_cast<int>(list.size())) --editIndex;
    return true;
}

} // namespace varnix
