// Weight vertex maps of the emitter object that modulate density and size, and their average
// over an emitting element.
#pragma once

#include "framework/host/lwmeshes.h"

#include <optional>
#include <string>

namespace varnix {

// Where an instance comes from, for the map lookups: the emitting element's points and, for a
// polygon, the polygon. The null and particle emitters pass no points. `points` is borrowed and
// holds `count` handles.
struct EmitterLocation {
    const LWPntID* points = nullptr;
    int count = 0;
    LWPolID polygon = nullptr;
};

// One weight map of the emitter's frozen mesh, looked up once per emitter run so that the
// per-element reads only fetch values. Empty ("no map") when the name is empty, the mesh has no
// weight map of that name, or the map is not one-dimensional. The mesh record is borrowed and
// must outlive this object.
class WeightMap {
public:
    WeightMap() = default;
    // Looks `name` up as a LWVMAP_WGHT map of `mesh` (null: no mesh) and checks its dimension.
    WeightMap(LWMeshInfo* mesh, const std::string& name);

    bool valid() const { return vmap_ != nullptr; }
    // The map's value of `point` (of `polygon` first when given); false when it has none.
    bool value(LWPntID point, LWPolID polygon, float& out) const;

private:
    LWMeshInfo* mesh_ = nullptr;
    LWVMapID vmap_ = nullptr;
};

// The average weight over the location's points, or no value when the map is empty or the
// location has no points. A polygon's per-polygon (discontinuous) value is preferred over the
// point's own; points without a value, or with a negative or NaN value, count as 0, so the result
// is never negative. An infinite weight gives an infinite average; callers treat it as no value.
std::optional<double> weightMapAverage(const WeightMap& map, const EmitterLocation& location);

} // namespace varnix
