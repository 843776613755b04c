// The popup lists of the settings panel, rebuilt from the scene through the host's item and scene
// object services: the scene's objects, the items a rotation can aim at, the weight maps, and one
// text per entry of the edited instancer. Also the popup count and name callbacks the panel's
// hints hand to the host.
#pragma once

#include "framework/host/lwtypes.h"
#include "framework/host/lwxpanel.h"
#include "settings/instancer_settings.h"

#include <string>
#include <vector>

namespace varnix {

// Names shown by a popup, with the item each stands for.
struct ItemChoices {
    std::vector<std::string> names;
    std::vector<LWItemID> items;

    // The position of `item` in the list; 0 when it is absent or the null item.
    int positionOf(LWItemID item) const;
    // The name at `position`; empty when the list has no such entry.
    const std::string& nameAt(int position) const;
};

// The first entry of every weight-map list: no map.
inline constexpr const char* noMapChoice = "(none)";

struct PanelLists {
    ItemChoices objects;                 // every object item, in the host's order
    ItemChoices targets;                 // objects, then lights, then cameras
    std::vector<std::string> weightMaps; // "(none)", then every weight map of the scene
    std::vector<std::string> entries;    // "N of COUNT : NAME" per list entry

    // Objects, targets and weight maps again from the host's services (empty without them).
    void rebuildScene();
    // One text per entry of `settings`, its object named as "Object to Clone" shows it.
    void rebuildEntries(const InstancerSettings& settings);
    // The position of `map` in `weightMaps`: 0 for an empty name or one not in the list.
    int mapPosition(const std::string& map) const;
};

// Popup callbacks (XpPOPFUNCS), called with the panel's data (the instancer); they read the
// module-wide lists. The entry count rebuilds the entry texts from the instancer first, so that a
// popup opened after "Add Object" lists every entry.
int objectChoiceCount(void* instancer);
const char* objectChoiceName(void* instancer, int index);
int targetChoiceCount(void* instancer);
const char* targetChoiceName(void* instancer, int index);
int mapChoiceCount(void* instancer);
const char* mapChoiceName(void* instancer, int index);
int entryChoiceCount(void* instancer);
const char* entryChoiceName(void* instancer, int index);

} // namespace varnix
