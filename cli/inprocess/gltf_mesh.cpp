#include "cli/inprocess/gltf_mesh.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "cli/inprocess/gltf_frame.h"
#include "refhost/scene/four_cc.h"

namespace cli {

namespace {

using refhost::Vec3;

// Unit length; the zero vector stays zero (a degenerate polygon adds nothing to its neighbours).
Vec3 unit(Vec3 a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0.0 ? a * (1.0 / n) : Vec3{};
}

Vec3 moved(const float* m, Vec3 p) {
    if (!m) return p;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

void push(std::vector<float>& out, Vec3 v) {
    out.insert(out.end(),
               {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
}

// The surface's vertex colour map in `mesh` as the host's shading finds it (RGB first, then
// RGBA, of 3 or 4 values), or null when the surface colours from none.
const refhost::VertexMap* colourMap(const refhost::MeshLayer& mesh, const refhost::Surface& s) {
    if (s.vertexColorMap.empty()) return nullptr;
    const refhost::VertexMap* map = mesh.findVertexMap(refhost::vmap_type::kRgb, s.vertexColorMap);
    if (!map || map->dimension < 3)
        map = mesh.findVertexMap(refhost::vmap_type::kRgba, s.vertexColorMap);
    return map && map->dimension >= 3 && map->dimension <= 4 ? map : nullptr;
}

// The factor the host's vertex colouring puts on the colour at one corner: 1 + (v - 1) * amount
// (times the map's alpha for RGBA), 1 where the map has no value. Linear in the map's values, so
// glTF's interpolation of it across a polygon is the host's.
Vec3 vertexColouring(const refhost::VertexMap& map, std::uint32_t point, std::uint32_t polygon,
                     double amount) {
    const std::vector<float>* v = map.value(point, polygon);
    if (!v) return {1.0, 1.0, 1.0};
    const double a = amount * (map.dimension == 4 ? (*v)[3] : 1.0);
    return {1.0 + ((*v)[0] - 1.0) * a, 1.0 + ((*v)[1] - 1.0) * a, 1.0 + ((*v)[2] - 1.0) * a};
}

} // namespace

bool isRenderedPolygon(const refhost::MeshPolygon& p) {
    namespace t = refhost::polygon_type;
    return p.vertices.size() >= 3 &&
           (p.type == t::kFace || p.type == t::kSubd || p.type == t::kPatch);
}

const refhost::Surface& defaultSurface() {
    static const refhost::Surface s = refhost::Surface::withDefaults("Default");
    return s;
}

void GltfMeshBuilder::add(const refhost::MeshLayer& mesh, const std::vector<Vec3>& world,
                          const refhost::ObjectMesh* file, double time, const float* toWorld,
                          const SurfaceChoice& choice) {
    std::vector<Vec3> points;
    points.reserve(world.size());
    for (const Vec3& p : world)
        points.push_back(moved(toWorld, p));

    // Face normals by the host's rule, in the host's frame.
    const std::size_t polygons = mesh.polygons.size();
    std::vector<Vec3> faceNormals(polygons);
    std::vector<const refhost::Surface*> surfaces(polygons, nullptr);
    std::vector<std::vector<std::uint32_t>> adjacent(points.size());
    for (std::uint32_t p = 0; p < polygons; ++p) {
        const refhost::MeshPolygon& polygon = mesh.polygons[p];
        if (!isRenderedPolygon(polygon)) continue;
        const refhost::Surface* s = file ? file->surface(polygon.surface) : nullptr;
        surfaces[p] = s ? s : &defaultSurface();
        const Vec3 p0 = points[polygon.vertices.front()], p1 = points[polygon.vertices[1]];
        const Vec3 last = points[polygon.vertices.back()];
        faceNormals[p] = unit(cross(last - p1, p0 - p1));
        for (std::uint32_t v : polygon.vertices)
            adjacent[v].push_back(p);
    }

    for (std::uint32_t p = 0; p < polygons; ++p) {
        const refhost::Surface* surface = surfaces[p];
        if (!surface || !choice.accept(*surface)) continue;
        const auto [slot, added] = index_.try_emplace(surface, primitives_.size());
        if (added) primitives_.emplace_back(surface, Primitive{});
        Primitive& out = primitives_[slot->second].second;
        const std::optional<Rgb> colour = choice.colour ? choice.colour(*surface) : std::nullopt;
        const refhost::VertexMap* map = colourMap(mesh, *surface);
        const double amount =
            map ? surface->scalar(refhost::surface_channel::kVertexColoring, time) : 0.0;
        if (amount == 0.0) map = nullptr;
        const double cosine =
            std::cos(surface->scalar(refhost::surface_channel::kSmoothingAngle, time));
        const Vec3 n = faceNormals[p];
        const auto base = static_cast<std::uint32_t>(out.positions.size() / 3);
        const std::vector<std::uint32_t>& corners = mesh.polygons[p].vertices;
        for (std::uint32_t v : corners) {
            Vec3 sum = n;
            for (std::uint32_t q : adjacent[v])
                if (q != p && dot(n, faceNormals[q]) > cosine) sum = sum + faceNormals[q];
            Vec3 normal = unit(sum);
            if (dot(normal, normal) == 0.0) normal = {0.0, 1.0, 0.0};
            push(out.positions, toGltf(points[v]));
            push(out.normals, toGltf(normal));
            if (colour || map || !out.colours.empty()) {
                const Rgb c = colour.value_or(Rgb{1.0, 1.0, 1.0});
                const Vec3 f = map ? vertexColouring(*map, v, p, amount) : Vec3{1.0, 1.0, 1.0};
                const auto channel = [](double x) { return std::clamp(x, 0.0, 1.0); };
                // Corners added before the first coloured one are white, the neutral colour.
                out.colours.resize(out.positions.size() - 3, 1.0f);
                push(out.colours, {channel(c[0] * f.x), channel(c[1] * f.y), channel(c[2] * f.z)});
            }
        }
        // The fan (0, k, k + 1) of the host, listed the other way round for the mirrored frame.
        for (std::uint32_t k = 1; k + 1 < corners.size(); ++k)
            out.indices.insert(out.indices.end(), {base, base + k + 1, base + k});
    }
}

int GltfMeshBuilder::write(GltfFile& out, const std::string& name,
                           const std::function<int(const refhost::Surface&)>& material) const {
    nlohmann::ordered_json primitives = nlohmann::ordered_json::array();
    for (const auto& [surface, p] : primitives_) {
        nlohmann::ordered_json attributes{
            {"POSITION", out.addFloats(p.positions, 3, true, gltf::kArrayBuffer)},
            {"NORMAL", out.addFloats(p.normals, 3, false, gltf::kArrayBuffer)}};
        if (!p.colours.empty()) {
            std::vector<float> colours = p.colours;
            colours.resize(p.positions.size(), 1.0f);
            attributes["COLOR_0"] = out.addFloats(colours, 3, false, gltf::kArrayBuffer);
        }
        primitives.push_back({{"attributes", std::move(attributes)},
                              {"indices", out.addUnsigned(p.indices, gltf::kElementArrayBuffer)},
                              {"material", material(*surface)}});
    }
    return out.append("meshes", {{"name", name}, {"primitives", std::move(primitives)}});
}

} // namespace cli
