// One glTF mesh being gathered from host meshes: a primitive per surface, with a position and a
// normal per polygon corner (normals smoothed as the host smooths them: a corner takes the face
// normals of its point's polygons within the surface's smoothing angle), a colour per corner where
// the surface colours from a vertex colour map or the caller gives one (both multiply the base
// colour, as in the host), and the polygons as fans of triangles, all in glTF's frame
// (gltf_frame.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/inprocess/gltf_file.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/surface.h"

namespace cli {

class GltfMeshBuilder {
public:
    using Rgb = std::array<double, 3>;
    // Which surfaces' polygons to take, and the colour (if any) their corners carry.
    struct SurfaceChoice {
        std::function<bool(const refhost::Surface&)> accept;
        std::function<std::optional<Rgb>(const refhost::Surface&)> colour;
    };

    // Adds the face polygons of `mesh` (FACE, and frozen SUBD and PTCH; others are not rendered)
    // whose points are at `world` (host frame, one per mesh point), first moved by `toWorld`
    // (row-major 3x4, column vectors) when it is given. Surfaces are looked up by name in `file`
    // (the object's defaults when absent or null); smoothing angles are read at `time`.
    void add(const refhost::MeshLayer& mesh, const std::vector<refhost::Vec3>& world,
             const refhost::ObjectMesh* file, double time, const float* toWorld,
             const SurfaceChoice& choice);

    bool empty() const { return primitives_.empty(); }

    // Writes the mesh into `out` and returns its index; `material` gives each surface's material.
    int write(GltfFile& out, const std::string& name,
              const std::function<int(const refhost::Surface&)>& material) const;

private:
    struct Primitive {
        std::vector<float> positions, normals, colours;
        std::vector<std::uint32_t> indices;
    };
    // By surface, in the order surfaces are first met.
    std::vector<std::pair<const refhost::Surface*, Primitive>> primitives_;
    std::map<const refhost::Surface*, std::size_t> index_;
};

// True for the polygons the host renders: FACE, and SUBD and PTCH (frozen), of 3 corners or more.
bool isRenderedPolygon(const refhost::MeshPolygon& polygon);

// The surface record polygons without a defined surface render with.
const refhost::Surface& defaultSurface();

} // namespace cli
