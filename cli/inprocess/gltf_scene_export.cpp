// The export runs the module in-process (see inprocess_session.cpp for why this part of the tool
// links module code): instances come from the module's own distribution and their colours from
// its tint shaders, exactly as they render.
#include "cli/inprocess/gltf_scene_export.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cli/inprocess/gltf_frame.h"
#include "cli/inprocess/gltf_mesh.h"
#include "cli/inprocess/inprocess_session.h"
#include "cli/inprocess/instance_tints.h"
#include "distribution/random.h"
#include "framework/host/lwhandler.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/scene/scene_transform.h"
#include "refhost/session/item_label.h"
#include "refhost/subdiv/frozen_mesh.h"

namespace cli {

namespace {

using nlohmann::ordered_json;
using refhost::Surface;
using refhost::Vec3;
using Rgb = GltfMeshBuilder::Rgb;

// Each name serves twice, as the key in a node's "extensions" object and as the argument to
// useExtension, so both uses must go through the same constant.
constexpr const char* kInstancing = "EXT_mesh_gpu_instancing";
constexpr const char* kLights = "KHR_lights_punctual";
// Nearest distance the exported camera draws, metres: the host's camera has no near plane.
constexpr double kCameraNear = 0.01;

// The finite test comes first because std::clamp hands a NaN straight back, and JSON has no way to
// write one. Infinity also ends up as 0, not 1.
double clamp01(double v) {
    return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
}

// Starting from an explicit array makes empty input give [] and not null. Float values are widened
// to double on the way in.
ordered_json array(const auto& values) {
    ordered_json out = ordered_json::array();
    for (double v : values)
        out.push_back(v);
    return out;
}

// The per-instance attributes of one instanced mesh.
struct InstanceColumns {
    // Entry i of each column belongs to the same instance, with 3, 4, 3 and 3 floats per entry and
    // one id. The colour column is the exception: it stays empty when the group has no tint
    // shader.
    std::vector<float> translation, rotation, scale, colour;
    std::vector<std::uint32_t> id;
};

// The tint shaders that colour one representative's rendered polygons (null: none), in the
// order met: its geometry is written as one mesh per group.
using TintGroups = std::vector<const varnix::SurfaceTint*>;

// Writes one scene at one moment into a single glTF document. The export steps append meshes,
// materials and nodes to out_, collect top-level node indices in roots_, and share the caches for
// materials and world points. Both caches assume that time and scene stay put during the run, and
// the material cache also needs each surface to keep its address. An object is good for one run,
// since the result is moved out of it.
class SceneExporter {
public:
    // The time is read from the host once and kept, so geometry, surfaces, camera and lights are
    // evaluated at the same moment.
    SceneExporter(refhost::HostSession& session, std::string sceneFile, ExportSummary& summary)
        : session_(session), scene_(session.scene()), sceneFile_(std::move(sceneFile)),
          time_(session.host().time()), tints_(session), summary_(summary) {}

    // The scene entry is put together last because its node list is complete only after the four
    // export steps have added their roots. Their order also fixes the order of nodes in the file:
    // objects, instancers, camera, lights.
    GltfFile run() {
        exportHostObjects();
        for (const SessionInstancer& who : enabledInstancers(session_))
            exportInstancer(who);
        exportCamera();
        exportLights();
        ordered_json scene{{"name", std::filesystem::path(sceneFile_).stem().string()}};
        if (!roots_.empty()) scene["nodes"] = roots_; // glTF allows no empty list
        scene["extras"] = {{"frame", session_.host().frame()},
                           {"time", time_},
                           {"sourceFrame", "left-handed, Y up, metres; exported with Z mirrored"}};
        out_.json()["scene"] = 0;
        out_.json()["scenes"] = ordered_json::array({std::move(scene)});
        // The move has to be spelled out, since a member is not moved implicitly on return. It
        // leaves out_ moved-from.
        return std::move(out_);
    }

private:
    // The fallback must match the one in GltfMeshBuilder::add. plan() groups polygons by the tint
    // of the surface found here, and writeInstanced() filters on the surface found there; if the
    // two disagreed, a planned group could come out with no polygons.
    const Surface* surfaceOf(const refhost::ObjectMesh* file, const std::string& name) const {
        const Surface* s = file ? file->surface(name) : nullptr;
        return s ? s : &defaultSurface();
    }

    // Returns the index of the surface's material and writes it on first use. The key is the
    // surface's address and not its name, so same-named surfaces of different objects keep
    // separate materials, while polygons without a defined surface share the one for
    // defaultSurface().
    int material(const Surface& s) {
        const auto found = materials_.find(&s);
        if (found != materials_.end()) return found->second;
        namespace sc = refhost::surface_channel;
        const refhost::SurfaceChannel* base = s.channel(sc::kBaseColor);
        // This grey is used only when the surface has no base colour channel; otherwise the three
        // components are overwritten below.
        Rgb colour{0.78, 0.78, 0.78};
        if (base)
            for (int i = 0; i < 3; ++i)
                colour[static_cast<std::size_t>(i)] = clamp01(base->at(i, time_));
        const double transparency = clamp01(s.scalar(sc::kTransparency, time_));
        const double luminosity = clamp01(s.scalar(sc::kLuminosity, time_));
        const double glossiness = clamp01(s.scalar(sc::kGlossiness, time_, 0.4));
        // Roughness is the complement of glossiness, so glossiness 0.4 gives 0.6. Without
        // specularity the glossiness is ignored and the surface is written fully rough, at 1.0.
        const bool specular = s.scalar(sc::kSpecularity, time_) > 0.0;
        ordered_json m{{"name", s.name},
                       {"pbrMetallicRoughness",
                        {{"baseColorFactor",
                          array(std::array{colour[0], colour[1], colour[2], 1.0 - transparency})},
                         {"metallicFactor", clamp01(s.scalar(sc::kReflectivity, time_))},
                         {"roughnessFactor", specular ? 1.0 - glossiness : 1.0}}}};
        // Colour and luminosity are both clamped already, so the product stays within the 0 to 1
        // that glTF allows: colour 0.5 at luminosity 0.5 emits 0.25. Left out, the factor defaults
        // to black.
        if (luminosity > 0.0)
            m["emissiveFactor"] = array(
                std::array{colour[0] * luminosity, colour[1] * luminosity, colour[2] * luminosity});
        // glTF's default alpha mode is OPAQUE, which ignores the alpha in baseColorFactor. Without
        // this line a surface of transparency 0.25, written with alpha 0.75, would still draw
        // solid.
        if (transparency > 0.0) m["alphaMode"] = "BLEND";
        if (s.option(sc::kSidedness, 1) == 3) m["doubleSided"] = true;
        const int index = out_.append("materials", std::move(m));
        materials_.emplace(&s, index);
        return index;
    }

    // Pass false for root when a parent will list the node among its children: glTF nodes form
    // strict trees, so a child must not also be a root of the scene.
    int addNode(ordered_json node, bool root) {
        const int index = out_.append("nodes", std::move(node));
        if (root) roots_.push_back(index);
        return index;
    }

    // Every active object item with polygons that the camera sees, as the host renders it (an
    // object unseen by the camera, typically a representative kept at the origin, stays out:
    // glTF has no object that only casts shadows); a surface with a tint
    // shader takes the shader's colour for that object (its item ID's hash, as the host's
    // shading of its own objects picks it) as the corners' colour.
    void exportHostObjects() {
        for (const auto& item : scene_.items(refhost::ItemType::Object)) {
            if (!item->active || item->object.unseenByCamera) continue;
            const auto mesh = refhost::frozenMesh(*item);
            if (!mesh || mesh->polygons.empty()) continue;
            const double hash = varnix::elementHash(static_cast<std::uint32_t>(item->id));
            GltfMeshBuilder builder;
            // No matrix is passed because the points are already in world space. The node
            // therefore carries no transform either; adding one would move the object twice.
            builder.add(*mesh, refhost::worldPoints(scene_, item->id, *mesh, time_),
                        item->object.mesh.get(), time_, nullptr,
                        {[](const Surface&) { return true; },
                         [&](const Surface& s) -> std::optional<Rgb> {
                             const varnix::SurfaceTint* tint = tints_.tintOf(s);
                             if (!tint) return std::nullopt;
                             return InstanceTints::colour(*tint, hash);
                         }});
            // The earlier test catches only meshes without polygons. A mesh of nothing but
            // two-point polygons gets this far and yields no primitive, and glTF requires a mesh
            // to have at least one.
            if (builder.empty()) continue;
            const int meshIndex =
                builder.write(out_, item->name, [&](const Surface& s) { return material(s); });
            addNode({{"name", item->name},
                     {"mesh", meshIndex},
                     {"extras", {{"item", refhost::formatItemId(item->id)}}}},
                    true);
            ++summary_.hostObjects;
        }
    }

    // Adds the polygons of `objects` (each as it renders at the time) to `builder`, moved by
    // `toWorld` when given, keeping the surfaces `choice` accepts.
    void gather(GltfMeshBuilder& builder, const std::vector<refhost::ItemId>& objects,
                const float* toWorld, const GltfMeshBuilder::SurfaceChoice& choice) {
        for (refhost::ItemId id : objects) {
            const refhost::Item* item = scene_.item(id);
            if (!item || item->type != refhost::ItemType::Object) continue;
            const auto mesh = refhost::frozenMesh(*item);
            if (!mesh) continue;
            // Points are computed on an object's first use and then reused. This matters for
            // sheared instances, which come through here once per instance. They are kept in the
            // host's frame; the builder applies toWorld and the mirroring to its own copies.
            auto [world, added] = worldPoints_.try_emplace(id);
            if (added) world->second = refhost::worldPoints(scene_, id, *mesh, time_);
            // The objects of one representative go into the same builder, so polygons that share a
            // surface record end up in one primitive.
            builder.add(*mesh, world->second, item->object.mesh.get(), time_, toWorld, choice);
        }
    }

    // Polygons whose surfaces have tints A, none, A give two groups, A and null. An empty result
    // means that nothing would render, and exportInstancer() then skips the representative's
    // instances. The polygon filter must be the builder's own, or a group could be planned for
    // polygons that are never written.
    TintGroups plan(const std::vector<refhost::ItemId>& objects) {
        TintGroups groups;
        for (refhost::ItemId id : objects) {
            const refhost::Item* item = scene_.item(id);
            if (!item || item->type != refhost::ItemType::Object) continue;
            const auto mesh = refhost::frozenMesh(*item);
            if (!mesh) continue;
            for (const refhost::MeshPolygon& p : mesh->polygons) {
                if (!isRenderedPolygon(p)) continue;
                const varnix::SurfaceTint* tint =
                    tints_.tintOf(*surfaceOf(item->object.mesh.get(), p.surface));
                if (std::find(groups.begin(), groups.end(), tint) == groups.end())
                    groups.push_back(tint);
            }
        }
        return groups;
    }

    // Works in three passes: plan the tint groups of each representative, sort the instances into
    // columns per group, then write one mesh and node per set of columns. Sheared instances bypass
    // the columns and are written during the second pass.
    void exportInstancer(const SessionInstancer& who) {
        // What the renderer shows: nothing for an item with a disabled Varnix entry.
        if (who.object->disabledOnItem()) return;
        const std::vector<std::vector<refhost::ItemId>> objects = clonedObjects(*who.object);
        const InstancerInstances instances = readInstances(session_, who);
        const std::string& itemName = scene_.item(who.item)->name;
        // Checked before any of this instancer's geometry is written. The exception is not caught
        // here or in exportScene(), so one oversized field ends the whole export and no document
        // is returned.
        if (instances.fromSurface && instances.count() > kExportSurfaceInstanceLimit)
            throw std::runtime_error(
                session_.place(who.item, who.plugin->className, who.plugin->serverName) +
                ": the surface emitter makes " + std::to_string(instances.count()) +
                " instances; export writes at most " + std::to_string(kExportSurfaceInstanceLimit) +
                " of one field");

        std::vector<TintGroups> reps;
        for (const auto& list : objects)
            reps.push_back(plan(list));
        // Columns by (representative, group).
        std::map<std::pair<std::size_t, std::size_t>, InstanceColumns> columns;
        std::vector<int> children;
        instances.forEach([&](std::uint64_t index, std::int32_t representative, varnix::SourceId,
                              const varnix::InstanceNode& node) {
            // A negative representative turns into a huge unsigned number, so the single range
            // check below rejects it along with numbers that are too large.
            const auto r = static_cast<std::size_t>(representative);
            if (r >= reps.size() || reps[r].empty()) return; // no geometry to show
            // Counted once per instance that has geometry, however many groups it is spread over.
            ++summary_.instances;
            const std::optional<GltfTrs> trs = decomposeInstance(node.toWorld);
            if (!trs) {
                children.push_back(exportSheared(objects[r], node, itemName, index));
                return;
            }
            // The same transform goes into the columns of each group, because each group becomes a
            // separate mesh and the parts must land in the same place.
            for (std::size_t g = 0; g < reps[r].size(); ++g) {
                // Columns come into being with their first instance. A group whose instances were
                // all sheared has no entry, and so no mesh is written for it.
                InstanceColumns& c = columns[{r, g}];
                for (double v : trs->translation)
                    c.translation.push_back(static_cast<float>(v));
                for (double v : trs->rotation)
                    c.rotation.push_back(static_cast<float>(v));
                for (double v : trs->scale)
                    c.scale.push_back(static_cast<float>(v));
                c.id.push_back(static_cast<std::uint32_t>(index));
                // The group's shader is the same for all its instances, so the colour column has
                // either one colour per instance or none at all.
                if (const varnix::SurfaceTint* tint = reps[r][g])
                    for (double v : InstanceTints::colour(*tint, node.random))
                        c.colour.push_back(static_cast<float>(v));
            }
        });
        // The map is ordered by representative and then group, which keeps the output order
        // stable. Part numbers appear only when there are several groups; group index 1 is named
        // "(part 2)".
        for (const auto& [key, c] : columns) {
            const auto [r, g] = key;
            const refhost::Item* first = objects[r].empty() ? nullptr : scene_.item(objects[r][0]);
            const std::string name =
                itemName + ": " + (first ? first->name : "representative") +
                (reps[r].size() > 1 ? " (part " + std::to_string(g + 1) + ")" : "");
            children.push_back(writeInstanced(name, objects[r], reps[r][g], c, r));
        }
        // Without children the parent node would show nothing, and glTF does not allow an empty
        // children list. The instancer is not counted in the summary either.
        if (children.empty()) return;
        std::sort(children.begin(), children.end());
        addNode({{"name", itemName},
                 {"children", children},
                 {"extras", {{"item", refhost::formatItemId(who.item)}, {"instancer", true}}}},
                true);
        ++summary_.instancers;
    }

    // One representative's polygons of one tint group, written once, and a node that shows
    // the mesh at every instance of `columns`.
    int writeInstanced(const std::string& name, const std::vector<refhost::ItemId>& objects,
                       const varnix::SurfaceTint* group, const InstanceColumns& columns,
                       std::size_t representative) {
        GltfMeshBuilder builder;
        // The mesh keeps the representative's own world position, and the instance transform
        // applies on top. The mirrorings cancel out: a point at z = 2 is written as -2, a move of
        // +3 in z as -3, and the sum -5 is the mirror of the host's 5. The filter compares shader
        // pointers, so the null group takes the untinted surfaces. No corner colour is given,
        // since the tint differs per instance and goes into the columns.
        gather(builder, objects, nullptr,
               {[this, group](const Surface& s) { return tints_.tintOf(s) == group; }, {}});
        const int mesh = builder.write(out_, name, [&](const Surface& s) { return material(s); });
        // The instancing extension requires its attributes to have equal counts, which holds
        // because the columns are filled together. The leading underscore of _ID is what glTF
        // prescribes for application-specific attributes.
        ordered_json attributes{{"TRANSLATION", out_.addFloats(columns.translation, 3, false, 0)},
                                {"ROTATION", out_.addFloats(columns.rotation, 4, false, 0)},
                                {"SCALE", out_.addFloats(columns.scale, 3, false, 0)},
                                {"_ID", out_.addUnsigned(columns.id, 0)}};
        if (!columns.colour.empty())
            attributes["_COLOR_0"] = out_.addFloats(columns.colour, 3, false, 0);
        out_.useExtension(kInstancing, true);
        return addNode({{"name", name},
                        {"mesh", mesh},
                        {"extensions", {{kInstancing, {{"attributes", std::move(attributes)}}}}},
                        {"extras", {{"representative", representative}}}},
                       false);
    }

    // A sheared instance: its own mesh with the geometry moved into place, tinted through
    // vertex colours.
    int exportSheared(const std::vector<refhost::ItemId>& objects, const varnix::InstanceNode& node,
                      const std::string& itemName, std::uint64_t index) {
        // Translation, rotation and scale cannot express shear, so the matrix is applied to the
        // points themselves, at the cost of one mesh per instance. Instances flattened along an
        // axis are counted here too, since decomposeInstance() returns nothing for them as well.
        ++summary_.shearedInstances;
        GltfMeshBuilder builder;
        // The builder moves the points before it computes face normals, so the normals fit the
        // sheared shape and need no correction of their own.
        gather(builder, objects, node.toWorld,
               {[](const Surface&) { return true; },
                [&](const Surface& s) -> std::optional<Rgb> {
                    const varnix::SurfaceTint* tint = tints_.tintOf(s);
                    if (!tint) return std::nullopt;
                    // The same random value feeds the colour column of instanced meshes, so a
                    // sheared instance gets the tint it would have had there.
                    return InstanceTints::colour(*tint, node.random);
                }});
        const std::string name = itemName + " #" + std::to_string(index);
        ordered_json n{{"name", name}, {"extras", {{"_ID", index}, {"sheared", true}}}};
        if (!builder.empty())
            n["mesh"] = builder.write(out_, name, [&](const Surface& s) { return material(s); });
        return addNode(std::move(n), false);
    }

    // A camera or light node at the item's world place, looking the way the item looks.
    ordered_json viewNode(const refhost::Item& item) const {
        // Only the rotation is taken from the matrix; the position is asked for separately below.
        // An item without a world matrix or position falls back to the default value of each.
        const refhost::Matrix34 world =
            refhost::worldMatrix(scene_, item.id, time_).value_or(refhost::Matrix34{});
        const Vec3 position =
            toGltf(refhost::itemParam(scene_, item.id, refhost::ItemParam::WorldPosition, time_)
                       .value_or(Vec3{}));
        return {{"name", item.name},
                {"translation", array(std::array{position.x, position.y, position.z})},
                {"rotation", array(viewRotation(world))},
                {"extras", {{"item", refhost::formatItemId(item.id)}}}};
    }

    // If the current camera is missing or is not a camera item, the file gets no camera and the
    // summary's flag stays false.
    void exportCamera() {
        const refhost::Item* item = scene_.item(scene_.currentCamera);
        if (!item || item->type != refhost::ItemType::Camera) return;
        const refhost::CameraProperties& c = item->camera;
        // The host's vertical half-extent at unit distance is 1 / zoom factor.
        const double zoom = std::max(c.zoomFactor, 1e-10);
        // A 1920 by 1080 frame with square pixels gives about 1.78; a frame height of zero falls
        // back to 1.
        const double aspect =
            c.frameHeight > 0 ? c.frameWidth * c.pixelAspect / c.frameHeight : 1.0;
        // No zfar is written, which in glTF means a projection without a far limit.
        const int camera = out_.append("cameras", {{"name", item->name},
                                                   {"type", "perspective"},
                                                   {"perspective",
                                                    {{"aspectRatio", aspect},
                                                     {"yfov", 2.0 * std::atan(1.0 / zoom)},
                                                     {"znear", kCameraNear}}}});
        ordered_json node = viewNode(*item);
        node["camera"] = camera;
        addNode(std::move(node), true);
        summary_.camera = true;
    }

    void exportLights() {
        using refhost::LightType;
        for (const auto& item : scene_.items(refhost::ItemType::Light)) {
            if (!item->active) continue;
            const refhost::LightProperties& l = item->light;
            ordered_json light{{"name", item->name},
                               {"color", array(std::array{clamp01(l.color.x), clamp01(l.color.y),
                                                          clamp01(l.color.z)})},
                               {"intensity", std::max(0.0, l.intensity.evaluate(time_))}};
            switch (l.type) {
            case LightType::Distant:
                light["type"] = "directional";
                break;
            case LightType::Spot: {
                light["type"] = "spot";
                // glTF wants the outer angle above 0 and at most pi / 2, and the inner angle
                // strictly below the outer, hence the 1e-6 and the factor 0.999. A cone of 0.5
                // with an edge of 0.1 gives an inner angle of 0.4; with no edge it is 0.4995, and
                // an edge wider than the cone gives 0.
                const double outer = std::clamp(l.coneAngle, 1e-6, std::numbers::pi / 2);
                light["spot"] = {
                    {"innerConeAngle", std::clamp(outer - l.edgeAngle, 0.0, outer * 0.999)},
                    {"outerConeAngle", outer}};
                break;
            }
            default: // point, and linear and area lights, which glTF has not
                light["type"] = "point";
                if (l.type != LightType::Point) ++summary_.approximatedLights;
            }
            // Without a range a glTF light reaches infinitely far, which suits a light whose
            // falloff is off. Directional lights have no use for one.
            if (l.type != LightType::Distant && l.falloff != refhost::LightFalloff::Off &&
                l.range > 0.0)
                light["range"] = l.range;
            // The reference into the document lasts only until the next key is added to it.
            std::size_t index = 0;
            {
                // Indexing creates the missing keys, so the list is null only for the first light
                // and is made an array then. The light's position in this list is what its node
                // refers to below.
                ordered_json& lights = out_.json()["extensions"][kLights]["lights"];
                if (lights.is_null()) lights = ordered_json::array();
                lights.push_back(std::move(light));
                index = lights.size() - 1;
            }
            out_.useExtension(kLights, false);
            ordered_json node = viewNode(*item);
            node["extensions"] = {{kLights, {{"light", index}}}};
            addNode(std::move(node), true);
            ++summary_.lights;
        }
    }

    refhost::HostSession& session_;
    const refhost::Scene& scene_;
    std::string sceneFile_;
    double time_;
    InstanceTints tints_;
    ExportSummary& summary_;
    GltfFile out_;
    std::map<const Surface*, int> materials_;
    std::map<refhost::ItemId, std::vector<Vec3>> worldPoints_;
    std::vector<int> roots_;
};

} // namespace

GltfFile exportScene(refhost::HostSession& session, const std::string& sceneFile,
                     ExportSummary& summary) {
    // Counting starts from zero even if the caller reuses the struct. The exporter updates it as
    // it goes, so after an exception it holds the counts reached so far.
    summary = ExportSummary{};
    return SceneExporter(session, sceneFile, summary).run();
}

} // namespace cli
