#include "refhost/scene/object_mesh.h"

namespace refhost {

const std::vector<float>* VertexMap::value(std::uint32_t point) const {
    auto it = pointValues.find(point);
    return it == pointValues.end() ? nullptr : &it->second;
}

const std::vector<float>* VertexMap::value(std::uint32_t point, std::uint32_t polygon) const {
    auto it = polygonValues.find({point, polygon});
    return it == polygonValues.end() ? value(point) : &it->second;
}

const VertexMap* MeshLayer::findVertexMap(std::uint32_t type, const std::string& mapName) const {
    for (const VertexMap& m : vertexMaps)
        if (m.type == type && m.name == mapName) return &m;
    return nullptr;
}

VertexMap& MeshLayer::vertexMap(std::uint32_t type, const std::string& mapName, int dimension) {
    for (VertexMap& m : vertexMaps)
        if (m.type == type && m.name == mapName) return m;
    VertexMap& m = vertexMaps.emplace_back();
    m.type = type;
    m.name = mapName;
    m.dimension = dimension;
    return m;
}

bool MeshLayer::hasPatches() const {
    for (const MeshPolygon& p : polygons)
        if (p.type == polygon_type::kSubd || p.type == polygon_type::kPatch) return true;
    return false;
}

const MeshLayer* ObjectMesh::layer(int number) const {
    for (const MeshLayer& l : layers)
        if (l.number == number) return &l;
    return nullptr;
}

MeshLayer* ObjectMesh::layer(int number) {
    for (MeshLayer& l : layers)
        if (l.number == number) return &l;
    return nullptr;
}

const Surface* ObjectMesh::surface(const std::string& surfaceName) const {
    for (const Surface& s : surfaces)
        if (s.name == surfaceName) return &s;
    return nullptr;
}

Surface* ObjectMesh::surface(const std::string& surfaceName) {
    for (Surface& s : surfaces)
        if (s.name == surfaceName) return &s;
    return nullptr;
}

Surface& ObjectMesh::ensureSurface(const std::string& surfaceName) {
    if (Surface* s = surface(surfaceName)) return *s;
    return surfaces.emplace_back(Surface::withDefaults(surfaceName));
}

} // namespace refhost
