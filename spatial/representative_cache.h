// The module-wide cache of representative geometry: for every object item that instances clone,
// its meshes (the object and the objects below it) loaded once per frame time, split into the
// three geometry groups, and one query per group that every instance of it shares.
#pragma once

#include "framework/host/lwrender.h"
#include "framework/host/lwtypes.h"
#include "spatial/geometry_groups.h"
#include "spatial/hit_filters.h"
#include "spatial/intersectable.h"
#include "spatial/object_geometry_cache.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace varnix {

// One representative item's geometry groups (opaque, refractive, see-through): each null, or
// the query of that group's polygons (an ObjectQuery, or an InstanceTree over the ObjectQueries
// of several objects of the hierarchy). The queries belong to the cache.
struct RepresentativeGeometry {
    LWItemID item = LWITEM_NULL;
    std::array<const Intersectable*, geometryGroupCount> groups{};

    // False when no group has a polygon: such a representative contributes no render instance.
    bool hasGeometry() const { return groups[0] || groups[1] || groups[2]; }
};

// The object items a representative clones: `item` itself when it is an object, and every object
// below it in the hierarchy, so that a null (or camera) with object children clones all of them.
// Depth first, last child first (a stack that starts with `item` and pushes each popped item's
// children in order). The null item clones nothing. An item met twice is skipped, so a host
// whose hierarchy loops cannot stall the walk. Without the service: nothing.
std::vector<LWItemID> representativeObjects(LWItemID item, const LWItemInfo* itemInfo);

// Filled while the renderer builds a frame's sets (under its lock), read-only while rays are
// answered, cleared when the sets are released. Not thread-safe for writers.
class RepresentativeCache {
public:
    // `host` answers the queries' object questions and must outlive the cache.
    explicit RepresentativeCache(const ObjectHostInfo& host) : host_(host), geometries_(host) {}
    RepresentativeCache(const RepresentativeCache&) = delete;
    RepresentativeCache& operator=(const RepresentativeCache&) = delete;

    // The entry of `objectItem`, made on first use: every object of representativeObjects is
    // loaded through the host's services at its current time and split into groups; a group
    // found in one object is used as it is, a group found in several becomes an InstanceTree over
    // them. Failures (a PluginException or allocation failure) are shown and rethrown as
    // "Exception thrown in OstrelInstanceObject::getRepresentative"; entries completed before
    // stay.
    RepresentativeGeometry get(LWItemID objectItem);
    // The entry of `objectItem` made by an earlier get. Throws PluginException
    // "OstrelInstanceObject::accessRepresentative: representative not found" when there is none.
    // Safe from render threads while nothing calls get or clear.
    RepresentativeGeometry access(LWItemID objectItem) const;
    // Destroys every entry, query and geometry.
    void clear();

    std::size_t entryCount() const { return entries_.size(); }
    std::size_t geometryCount() const { return geometries_.geometryCount(); }

private:
    const RepresentativeGeometry* find(LWItemID objectItem) const;

    const ObjectHostInfo& host_;
    ObjectGeometryCache geometries_;                      // the loaded meshes
    std::vector<std::unique_ptr<Intersectable>> groups_; // every entry's group queries
    std::vector<RepresentativeGeometry> entries_;         // searched linearly: a few per scene
};

// The module's cache, over the host's object info service.
RepresentativeCache& representativeCache();

} // namespace varnix
