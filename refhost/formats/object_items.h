// Object items made from an object file's layers: every layer is an item of its own, and layer
// parents become item parents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "refhost/scene/object_mesh.h"
#include "refhost/scene/scene.h"

namespace refhost {

// The item name the host gives layer `layer` of the file at `path`: the file name without folder
// and extension, followed by ":<layer name>" (or ":Layer <n>" for an unnamed layer) when the file
// has more than one layer.
std::string objectItemName(const ObjectMesh& mesh, int layer, const std::string& path);

// Adds one object item per layer of `mesh`, in file order, all sharing the mesh and naming
// `path`; a layer whose parent layer is in the file becomes that layer's item's child. Answers the
// new items' IDs in layer order.
std::vector<ItemId> addObjectLayers(Scene& scene, const std::shared_ptr<ObjectMesh>& mesh,
                                    const std::string& path);

} // namespace refhost
