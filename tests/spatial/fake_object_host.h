// A hand-made ObjectHostInfo: the filters' questions answered from tables, so that every
// combination of shadow options and exclusions can be set up directly.
#pragma once

#include "spatial/hit_filters.h"

#include <map>
#include <set>
#include <utility>

namespace varnix::test {

inline LWItemID item(std::uintptr_t n) {
    return reinterpret_cast<LWItemID>(n);
}

class FakeObjectHost final : public ObjectHostInfo {
public:
    std::map<LWItemID, int> options;
    std::set<std::pair<LWItemID, LWItemID>> exclusions; // (object, light)
    std::map<LWItemID, LWTextureID> clipMaps;

    int shadowOptions(LWItemID object) const override {
        const auto it = options.find(object);
        return it == options.end() ? 0 : it->second;
    }
    bool excluded(LWItemID object, LWItemID light) const override {
        return exclusions.count({object, light}) != 0;
    }
    LWTextureID clipMap(LWItemID object) const override {
        const auto it = clipMaps.find(object);
        return it == clipMaps.end() ? nullptr : it->second;
    }
};

} // namespace varnix::test
