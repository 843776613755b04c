#include "refhost/scene/mesh_factory.h"

#include <array>

namespace refhost {

namespace {

MeshLayer& singleLayer(ObjectMesh& mesh, const std::string& surface) {
    mesh.ensureSurface(surface);
    MeshLayer& layer = mesh.layers.emplace_back();
    layer.number = 1;
    return layer;
}

} // namespace

ObjectMesh unitCube(double size, const std::string& surface) {
    ObjectMesh mesh;
    MeshLayer& layer = singleLayer(mesh, surface);
    float h = static_cast<float>(size * 0.5);
    // Corner index = x bit 1, y bit 2, z bit 4 (bit set: + side).
    for (int i = 0; i < 8; ++i)
        layer.points.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    // Per face: normal axis and sign, then axes u and v with v x u = normal; corners
    // (-u-v), (-u+v), (+u+v), (+u-v).
    struct Face {
        int n, sign, u, v;
    };
    constexpr std::array<Face, 6> faces{{
        {0, +1, 2, 1},
        {0, -1, 1, 2},
        {1, +1, 0, 2},
        {1, -1, 2, 0},
        {2, +1, 1, 0},
        {2, -1, 0, 1},
    }};
    constexpr int su[4] = {-1, -1, +1, +1};
    constexpr int sv[4] = {-1, +1, +1, -1};
    for (const Face& f : faces) {
        MeshPolygon poly;
        poly.surface = surface;
        for (int c = 0; c < 4; ++c) {
            int bits = 0;
            if (f.sign > 0) bits |= 1 << f.n;
            if (su[c] > 0) bits |= 1 << f.u;
            if (sv[c] > 0) bits |= 1 << f.v;
            poly.vertices.push_back(static_cast<std::uint32_t>(bits));
        }
        layer.polygons.push_back(std::move(poly));
    }
    return mesh;
}

ObjectMesh gridMesh(int columns, int rows, double spacing, const std::string& surface) {
    ObjectMesh mesh;
    MeshLayer& layer = singleLayer(mesh, surface);
    if (columns < 1 || rows < 1) return mesh;
    double x0 = -0.5 * spacing * (columns - 1);
    double z0 = -0.5 * spacing * (rows - 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            layer.points.push_back(
                {static_cast<float>(x0 + spacing * i), 0.0f, static_cast<float>(z0 + spacing * j)});
    auto at = [columns](int i, int j) { return static_cast<std::uint32_t>(j * columns + i); };
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            MeshPolygon poly;
            poly.surface = surface;
            poly.vertices = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            layer.polygons.push_back(std::move(poly));
        }
    }
    return mesh;
}

} // namespace refhost
