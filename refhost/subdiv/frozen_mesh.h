// The mesh an object item renders with, and its points in world space.
#pragma once

#include <memory>
#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item.h"
#include "refhost/scene/object_mesh.h"

namespace refhost {

class Scene;

// The item's cage: the layer it shows, sharing ownership of its ObjectMesh. Null for nulls,
// non-objects and layers the mesh does not have.
std::shared_ptr<const MeshLayer> cageMesh(const Item& item);

// The mesh for rendering at subdivision `level`: the cage itself unless the cage has SUBD or
// PTCH polygons, which are frozen by freezeSubdivisionPatches. Null where cageMesh is null.
std::shared_ptr<const MeshLayer> frozenMesh(const Item& item, int level);
// frozenMesh at the item's subdivision render level.
std::shared_ptr<const MeshLayer> frozenMesh(const Item& item);

// Freezes a cage's subdivision patches into faces at `level` by Catmull-Clark refinement (point
// order, vertex maps and degenerate input: refhost/subdiv/catmull_clark_freeze.h). A cage
// without patches (and a null cage) comes back as the same pointer.
std::shared_ptr<const MeshLayer> freezeSubdivisionPatches(std::shared_ptr<const MeshLayer> cage,
                                                          int level);

// World position of one rest-position point of `item` at `time` (world matrix * rest
// position); the rest position itself when the item is unknown.
Vec3 pointWorldPosition(const Scene& scene, ItemId item, const MeshPoint& rest, double time);
// World positions of every point of `mesh`, in order.
std::vector<Vec3> worldPoints(const Scene& scene, ItemId item, const MeshLayer& mesh, double time);

} // namespace refhost
