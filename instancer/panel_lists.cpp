#include "instancer/panel_lists.h"

#include "framework/callback_guard.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwmeshes.h"
#include "framework/host/lwrender.h"
#include "framework/host_services.h"
#include "instancer/ostrel_instance_object.h"
#include "instancer/panel_state.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace varnix {

namespace {

const std::string emptyName;

void appendItems(ItemChoices& choices, LWItemType type) {
    const LWItemInfo* info = hostServices.itemInfo;
    if (!info || !info->first || !info->next) return;
    for (LWItemID item = info->first(type, LWITEM_NULL); item != LWITEM_NULL;
         item = info->next(item)) {
        const char* name = info->name ? info->name(item) : nullptr;
        choices.names.emplace_back(name ? name : "");
        choices.items.push_back(item);
    }
}

template <class List> int countOf(const List& list) {
    return static_cast<int>(list.size());
}

// Entry `index` of `names`, or null beyond the list.
const char* nameOf(const std::vector<std::string>& names, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
    return names[static_cast<std::size_t>(index)].c_str();
}

} // namespace

int ItemChoices::positionOf(LWItemID item) const {
    if (item == LWITEM_NULL) return 0;
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

const std::string& ItemChoices::nameAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= names.size()) return emptyName;
    return names[static_cast<std::size_t>(position)];
}

void PanelLists::rebuildScene() {
    objects = {};
    targets = {};
    appendItems(objects, LWI_OBJECT);
    appendItems(targets, LWI_OBJECT);
    appendItems(targets, LWI_LIGHT);
    appendItems(targets, LWI_CAMERA);

    weightMaps.assign(1, noMapChoice);
    const LWSceneObjects* scene = hostServices.sceneObjects;
    if (!scene || !scene->numVMaps || !scene->vmapName) return;
    const int count = scene->numVMaps(LWVMAP_WGHT);
    for (int index = 0; index < count; ++index) {
        const char* name = scene->vmapName(LWVMAP_WGHT, index);
        weightMaps.emplace_back(name ? name : "");
    }
}

void PanelLists::rebuildEntries(const InstancerSettings& settings) {
    entries.clear();
    const std::size_t count = settings.representatives.size();
    for (std::size_t index = 0; index < count; ++index) {
        const LWItemID object = settings.representatives[index].object;
        entries.push_back(std::to_string(index + 1) + " of " + std::to_string(count) + " : " +
                          objects.nameAt(objects.positionOf(object)));
    }
}

int PanelLists::mapPosition(const std::string& map) const {
    if (map.empty()) return 0;
    const auto found = std::find(weightMaps.begin() + (weightMaps.empty() ? 0 : 1),
                                 weightMaps.end(), map);
    return found == weightMaps.end() ? 0 : static_cast<int>(found - weightMaps.begin());
}

int objectChoiceCount(void*) {
    return countOf(panelState.lists.objects.names);
}
const char* objectChoiceName(void*, int index) {
    return nameOf(panelState.lists.objects.names, index);
}
int targetChoiceCount(void*) {
    return countOf(panelState.lists.targets.names);
}
const char* targetChoiceName(void*, int index) {
    return nameOf(panelState.lists.targets.names, index);
}
int mapChoiceCount(void*) {
    return countOf(panelState.lists.weightMaps);
}
const char* mapChoiceName(void*, int index) {
    return nameOf(panelState.lists.weightMaps, index);
}
int entryChoiceCount(void* instancer) {
    return guardCallback(0, [&] {
        if (OstrelInstanceObject* object = instancerOf(instancer))
            panelState.lists.rebuildEntries(*object);
        return countOf(panelState.lists.entries);
    });
}
const char* entryChoiceName(void*, int index) {
    return nameOf(panelState.lists.entries, index);
}

} // namespace varnix
