#include "distribution/weight_map.h"

namespace varnix {

WeightMap::WeightMap(LWMeshInfo* mesh, const std::string& name) {
    if (!mesh || name.empty() || !mesh->pntVLookup || !mesh->pntVSelect) return;
    const LWVMapID vmap = mesh->pntVLookup(mesh, LWVMAP_WGHT, name.c_str());
    if (!vmap || mesh->pntVSelect(mesh, vmap) != 1) return;
    mesh_ = mesh;
    vmap_ = vmap;
}

bool WeightMap::value(LWPntID point, LWPolID polygon, float& out) const {
    // The explicit-map reads need no selection, so the density and scale maps can be read in
    // turn without selecting each again; a host without them is served through the selection.
    if (mesh_->pntVPIDGet && mesh_->pntVIDGet) {
        if (polygon && mesh_->pntVPIDGet(mesh_, point, polygon, &out, vmap_)) return true;
        return mesh_->pntVIDGet(mesh_, point, &out, vmap_) != 0;
    }
    mesh_->pntVSelect(mesh_, vmap_);
    if (polygon && mesh_->pntVPGet && mesh_->pntVPGet(mesh_, point, polygon, &out)) return true;
    return mesh_->pntVGet && mesh_->pntVGet(mesh_, point, &out) != 0;
}

std::optional<double> weightMapAverage(const WeightMap& map, const EmitterLocation& location) {
    if (!map.valid() || location.count <= 0 || !location.points) return std::nullopt;
    double sum = 0.0;
    for (int i = 0; i < location.count; ++i) {
        float w = 0.0f;
        if (map.value(location.points[i], location.polygon, w) && w >= 0.0f) sum += w;
    }
    return sum / location.count;
}

} // namespace varnix
