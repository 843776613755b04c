// An object file's geometry: layers of points, polygons and vertex maps, plus the surfaces its
// polygons name. Plain data: readers and builders fill it, the scene shares it between the items
// that show its layers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "refhost/scene/four_cc.h"
#include "refhost/scene/surface.h"

namespace refhost {

struct MeshPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct MeshPolygon {
    std::uint32_t type = polygon_type::kFace; // FACE, SUBD, PTCH, CURV, ...
    std::vector<std::uint32_t> vertices;      // indices into the layer's points, in order
    std::string surface;                      // the polygon's SURF tag (surface name)
    std::string part;                         // PART tag, empty for none
    std::int32_t smoothingGroup = 0;          // SMGP tag
    std::uint32_t flags = 0;                  // the high six bits of the vertex count field
};

// A vertex map: per-point values (sparse: only listed points have a value) and, merged under
// the same type and name, the discontinuous per-polygon values of that map.
struct VertexMap {
    std::uint32_t type = 0; // WGHT, RGB, RGBA, TXUV, MORF, PICK or any other code
    std::string name;
    int dimension = 0; // values per entry (0 for PICK)
    std::map<std::uint32_t, std::vector<float>> pointValues;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<float>> polygonValues;

    // The value of `point`, or null when the map does not list it.
    const std::vector<float>* value(std::uint32_t point) const;
    // The polygon-specific value of (point, polygon), falling back to the point's value.
    const std::vector<float>* value(std::uint32_t point, std::uint32_t polygon) const;
};

struct MeshLayer {
    int number = 1;                // the layer's number in the file (1-based as users count them)
    std::string name;              // empty when the layer is unnamed
    int parent = -1;               // parent layer number, -1 for none
    std::uint16_t flags = 0;       // the object file's layer flags (bit 0: hidden)
    MeshPoint pivot;               // object-space pivot
    std::vector<MeshPoint> points; // file order
    std::vector<MeshPolygon> polygons; // file order
    std::vector<VertexMap> vertexMaps; // file order

    // A map by type and name; null when absent.
    const VertexMap* findVertexMap(std::uint32_t type, const std::string& name) const;
    VertexMap& vertexMap(std::uint32_t type, const std::string& name, int dimension);
    // True when some polygon is a subdivision patch (SUBD or PTCH), i.e. freezing changes it.
    bool hasPatches() const;
};

// An envelope (ENVL) or image clip (CLIP) of an object file: the index surfaces refer to it by and
// its sub-chunk bytes, kept verbatim so that a written file carries them unchanged.
struct ObjectEnvelope {
    std::uint32_t index = 0;
    std::vector<std::uint8_t> data;
};
struct ImageClip {
    std::uint32_t index = 0;
    std::string stillImage; // the STIL path as the file writes it; empty for other clip kinds
    std::vector<std::uint8_t> data;
};

struct ObjectMesh {
    std::vector<MeshLayer> layers; // file order
    std::vector<Surface> surfaces; // file order
    std::vector<ObjectEnvelope> envelopes; // file order
    std::vector<ImageClip> clips;          // file order

    // The layer with `number`; null when the file has none.
    const MeshLayer* layer(int number) const;
    MeshLayer* layer(int number);
    const Surface* surface(const std::string& name) const;
    Surface* surface(const std::string& name);
    // The surface named `name`, created with defaults when missing.
    Surface& ensureSurface(const std::string& name);
};

} // namespace refhost
