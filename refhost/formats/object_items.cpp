#include "refhost/formats/object_items.h"

namespace refhost {

std::string objectItemName(const ObjectMesh& mesh, int layer, const std::string& path) {
    std::size_t slash = path.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    if (mesh.layers.size() > 1) {
        const MeshLayer* l = mesh.layer(layer);
        name += ":" + (l && !l->name.empty() ? l->name : "Layer " + std::to_string(layer));
    }
    return name;
}

std::vector<ItemId> addObjectLayers(Scene& scene, const std::shared_ptr<ObjectMesh>& mesh,
                                    const std::string& path) {
    std::vector<ItemId> ids;
    for (const MeshLayer& l : mesh->layers) {
        Item& it = scene.addObject(objectItemName(*mesh, l.number, path), mesh, l.number);
        it.object.filePath = path;
        ids.push_back(it.id);
    }
    for (std::size_t i = 0; i < mesh->layers.size(); ++i) {
        int parent = mesh->layers[i].parent;
        for (std::size_t j = 0; j < mesh->layers.size(); ++j)
            if (parent >= 0 && mesh->layers[j].number == parent) {
                scene.setParent(ids[i], ids[j]); // refused on a cycle: the layer stays a root
                break;
            }
    }
    return ids;
}

} // namespace refhost
