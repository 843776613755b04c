#include "spatial/object_geometry_cache.h"

#include <utility>

namespace varnix {

const ObjectGeometry& ObjectGeometryCache::load(LWItemID item) {
    auto geometry = std::make_unique<ObjectGeometry>();
    loadObjectGeometry(*geometry, item);
    geometries_.push_back(std::move(geometry));
    return *geometries_.back();
}

std::array<const ObjectQuery*, geometryGroupCount>
ObjectGeometryCache::buildGroups(const ObjectGeometry& geometry) {
    GroupQueries built = buildGroupQueries(geometry, hostSurfaceGroup, host_);
    std::array<const ObjectQuery*, geometryGroupCount> out{};
    queries_.reserve(queries_.size() + geometryGroupCount);
    for (int g = 0; g < geometryGroupCount; ++g) {
        out[static_cast<std::size_t>(g)] = built[static_cast<std::size_t>(g)].get();
        if (built[static_cast<std::size_t>(g)])
            queries_.push_back(std::move(built[static_cast<std::size_t>(g)]));
    }
    return out;
}

void ObjectGeometryCache::clear() {
    queries_.clear();
    geometries_.clear();
}

} // namespace varnix
