// One instancer's instances turned into real geometry: every instance's copy of its
// representatives' meshes, moved by the instance's transform, gathered into one object mesh with
// the representatives' surfaces, envelopes, image clips and vertex maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/inprocess/instance_tints.h"
#include "distribution/instance_node.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/scene.h"

namespace cli {

// The vertex colour map that carries the instances' tints on a baked object.
inline constexpr const char* kTintMapName = "Varnix Tint";

// Most points one baked object may hold: the object format indexes points with at most 24 bits.
inline constexpr std::size_t kBakedPointLimit = 0xFFFFFF;

// Builds one baked mesh (one layer) from instances. Each instance shows the object items of its
// representative (the item and the objects below it, as the renderer clones them), each as the
// host renders it at `time`: its frozen mesh (subdivision patches frozen) at its world place,
// then moved by the instance's toWorld, exactly as a ray sees the instance. Points and polygons
// keep the representative's order; polygons keep their type, surface, part, smoothing group and
// flags; vertex maps (per point and per polygon) are carried over under their type and name.
//
// Surfaces of the representative files are copied once each; two files with a surface of the
// same name but different settings keep both, the later one renamed "<name> (<n>)". Envelopes are
// renumbered so that files cannot collide; image clips are shared when two files give the same
// index the same clip.
//
// Tints: a surface that the module's tint shader colours (per instance, by its random value)
// is copied without its Varnix shader blocks and with vertex colouring at 100 % from the RGB map
// kTintMapName instead, which holds every instance's gradient colour on its polygons' corners: the
// host's shading multiplies the surface colour by it, as the renderer multiplies an instance's by
// the tint. A surface that already colours from a vertex map of its own keeps its shader (one
// colour for the whole baked object, as before).
class BakedObjectBuilder {
public:
    // `scene` must outlive the builder, and so must `tints` (null: surfaces are copied as they
    // are).
    BakedObjectBuilder(const refhost::Scene& scene, double time,
                       const InstanceTints* tints = nullptr);

    // Polygons and points one instance of `objects` adds.
    std::size_t polygonsOf(const std::vector<refhost::ItemId>& objects);
    std::size_t pointsOf(const std::vector<refhost::ItemId>& objects);

    // Adds one instance. Throws std::runtime_error when the representatives' image clips
    // conflict (the same clip index naming different images in two files) or when the object
    // would hold more than kBakedPointLimit points.
    void addInstance(const std::vector<refhost::ItemId>& objects, const varnix::InstanceNode& node);

    std::size_t polygonCount() const { return layer().polygons.size(); }
    // The mesh built so far; the builder is left empty.
    refhost::ObjectMesh take();

private:
    // One representative object item as it renders at the time.
    struct Source {
        std::shared_ptr<const refhost::MeshLayer> mesh; // frozen; null for a null object
        std::vector<refhost::MeshPoint> world;          // its points in world space, as floats
        std::string itemName;
        const refhost::ObjectMesh* file = nullptr; // surfaces, envelopes and clips
    };
    const Source& source(refhost::ItemId item);
    // The baked name of each surface of `file`, copying the surfaces in on first use.
    const std::map<std::string, std::string>& surfaceNames(const Source& source);
    const refhost::MeshLayer& layer() const { return mesh_.layers.front(); }

    const refhost::Scene& scene_;
    double time_;
    const InstanceTints* tints_;
    // The tint of every baked surface name that colours from kTintMapName.
    std::map<std::string, const varnix::SurfaceTint*> tinted_;
    refhost::ObjectMesh mesh_;
    std::map<refhost::ItemId, Source> sources_;
    std::map<const refhost::ObjectMesh*, std::map<std::string, std::string>> renamed_;
    std::uint32_t nextEnvelope_ = 1; // first free envelope index of the baked file
};

} // namespace cli
