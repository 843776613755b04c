// ObjectGeometryCache: the representative meshes of one frame time and their group queries.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/geometry_groups.h"
#include "spatial/hit_filters.h"
#include "spatial/object_geometry.h"

#include <array>
#include <memory>
#include <vector>

namespace varnix {

// Filled under the renderer's lock when a frame's sets are built, read-only afterwards. Owns the
// geometries and their queries until clear(). `host` must outlive the cache.
class ObjectGeometryCache {
public:
    explicit ObjectGeometryCache(const ObjectHostInfo& host) : host_(host) {}

    // Loads `item`'s frozen mesh through the module's host services (an empty geometry when the
    // item has no mesh). The geometry stays at its address until clear().
    const ObjectGeometry& load(LWItemID item);

    // The queries of `geometry`'s three groups (opaque, refractive, see-through), owned by the
    // cache; null for an empty group. Groups come from the surfaces' channels at the current time
    // and the scene's render options.
    std::array<const ObjectQuery*, geometryGroupCount> buildGroups(const ObjectGeometry& geometry);

    // Destroys every geometry and query.
    void clear();

    std::size_t geometryCount() const { return geometries_.size(); }

private:
    const ObjectHostInfo& host_;
    std::vector<std::unique_ptr<ObjectGeometry>> geometries_;
    std::vector<std::unique_ptr<ObjectQuery>> queries_;
};

} // namespace varnix
