#include "spatial/representative_cache.h"

#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "spatial/host_object_info.h"
#include "spatial/instance_tree.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace varnix {

std::vector<LWItemID> representativeObjects(LWItemID item, const LWItemInfo* itemInfo) {
    std::vector<LWItemID> objects;
    if (item == LWITEM_NULL || !itemInfo || !itemInfo->type || !itemInfo->firstChild ||
        !itemInfo->nextChild)
        return objects;
    std::unordered_set<LWItemID> seen;
    std::vector<LWItemID> stack{item};
    while (!stack.empty()) {
        const LWItemID top = stack.back();
        stack.pop_back();
        if (!seen.insert(top).second) continue;
        if (itemInfo->type(top) == LWI_OBJECT) objects.push_back(top);
        for (LWItemID child = itemInfo->firstChild(top); child != LWITEM_NULL;
             child = itemInfo->nextChild(top, child)) {
            if (seen.count(child)) break; // a child list that loops back on itself
            stack.push_back(child);
        }
    }
    return objects;
}

const RepresentativeGeometry* RepresentativeCache::find(LWItemID objectItem) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const RepresentativeGeometry& e) { return e.item == objectItem; });
    return it == entries_.end() ? nullptr : &*it;
}

RepresentativeGeometry RepresentativeCache::get(LWItemID objectItem) {
    return rethrowInContext("Exception thrown in OstrelInstanceObject::getRepresentative", [&] {
        if (const RepresentativeGeometry* cached = find(objectItem)) return *cached;

        std::array<std::vector<std::unique_ptr<Intersectable>>, geometryGroupCount> parts;
        for (LWItemID object : representativeObjects(objectItem, hostServices.itemInfo)) {
            GroupQueries queries = buildGroupQueries(geometries_.load(object), hostSurfaceGroup, host_);
            for (std::size_t g = 0; g < parts.size(); ++g)
                if (queries[g]) parts[g].push_back(std::move(queries[g]));
        }

        RepresentativeGeometry entry;
        entry.item = objectItem;
        entries_.reserve(entries_.size() + 1);
        groups_.reserve(groups_.size() + geometryGroupCount);
        for (std::size_t g = 0; g < parts.size(); ++g) {
            if (parts[g].empty()) continue;
            std::unique_ptr<Intersectable> group =
                parts[g].size() == 1 ? std::move(parts[g].front())
                                     : std::make_unique<InstanceTree>(std::move(parts[g]));
            entry.groups[g] = group.get();
            groups_.push_back(std::move(group));
        }
        entries_.push_back(entry);
        return entry;
    });
}

RepresentativeGeometry RepresentativeCache::access(LWItemID objectItem) const {
    if (const RepresentativeGeometry* cached = find(objectItem)) return *cached;
    throw PluginException("OstrelInstanceObject::accessRepresentative: representative not found");
}

void RepresentativeCache::clear() {
    entries_.clear();
    groups_.clear(); // the queries point into the geometries: they go first
    geometries_.clear();
}

RepresentativeCache& representativeCache() {
    static RepresentativeCache cache(hostObjectInfo());
    return cache;
}

} // namespace varnix
