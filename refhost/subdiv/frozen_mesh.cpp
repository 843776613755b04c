#include "refhost/subdiv/frozen_mesh.h"

#include <utility>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/subdiv/catmull_clark_freeze.h"

namespace refhost {

std::shared_ptr<const MeshLayer> cageMesh(const Item& item) {
    if (item.type != ItemType::Object || !item.object.mesh) return nullptr;
    const MeshLayer* layer = std::as_const(*item.object.mesh).layer(item.object.layer);
    if (!layer) return nullptr;
    // Aliasing constructor: the layer lives as long as its mesh.
    return std::shared_ptr<const MeshLayer>(item.object.mesh, layer);
}

std::shared_ptr<const MeshLayer> frozenMesh(const Item& item, int level) {
    std::shared_ptr<const MeshLayer> cage = cageMesh(item);
    if (!cage || !cage->hasPatches()) return cage;
    return freezeSubdivisionPatches(std::move(cage), level);
}

std::shared_ptr<const MeshLayer> frozenMesh(const Item& item) {
    return frozenMesh(item, item.object.subdivisionRenderLevel);
}

std::shared_ptr<const MeshLayer> freezeSubdivisionPatches(std::shared_ptr<const MeshLayer> cage,
                                                          int level) {
    // Nothing to freeze: share the cage itself rather than a copy.
    if (!cage || !cage->hasPatches()) return cage;
    return std::make_shared<const MeshLayer>(catmullClarkFreeze(*cage, level));
}

Vec3 pointWorldPosition(const Scene& scene, ItemId item, const MeshPoint& rest, double time) {
    Vec3 p{rest.x, rest.y, rest.z};
    std::optional<Matrix34> m = worldMatrix(scene, item, time);
    return m ? applyPoint(*m, p) : p;
}

std::vector<Vec3> worldPoints(const Scene& scene, ItemId item, const MeshLayer& mesh, double time) {
    std::optional<Matrix34> m = worldMatrix(scene, item, time);
    std::vector<Vec3> out;
    out.reserve(mesh.points.size());
    for (const MeshPoint& r : mesh.points) {
        Vec3 p{r.x, r.y, r.z};
        out.push_back(m ? applyPoint(*m, p) : p);
    }
    return out;
}

} // namespace refhost
