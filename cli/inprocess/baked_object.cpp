#include "cli/inprocess/baked_object.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "refhost/formats/byte_sink.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/scene/four_cc.h"
#include "refhost/subdiv/frozen_mesh.h"

namespace cli {

namespace {

// The bytes the object file would hold for `surface`: two surfaces with the same bytes are the
// same surface.
std::vector<std::uint8_t> surfaceBytes(const refhost::Surface& surface) {
    refhost::ByteSink sink;
    refhost::lwo2::writeSurface(sink, surface);
    return sink.take();
}

bool sameClip(const refhost::ImageClip& a, const refhost::ImageClip& b) {
    return a.stillImage == b.stillImage && a.data == b.data;
}

// `world` moved by the 3x4 matrix `m` (row-major, column vectors), computed in double and stored
// as float: the arithmetic of a ray entering the instance, run the other way.
refhost::MeshPoint moved(const float m[12], const refhost::MeshPoint& world) {
    const double p[3] = {world.x, world.y, world.z};
    float out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = static_cast<float>(m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] +
                                    m[4 * r + 3]);
    return {out[0], out[1], out[2]};
}

// `surface` colouring from kTintMapName in place of the module's shaders.
refhost::Surface tintedFromMap(const refhost::Surface& surface) {
    refhost::Surface copy = surface;
    std::erase_if(copy.blocks, [](const refhost::TextureBlock& block) {
        std::string server;
        std::vector<std::uint8_t> data;
        return block.blockType == refhost::fourCC("SHDR") &&
               refhost::lwo2::shaderFunction(block, server, data) && server == "Varnix";
    });
    copy.vertexColorMap = kTintMapName;
    copy.vertexColorMapType = refhost::vmap_type::kRgb;
    refhost::SurfaceChannel& amount = copy.channels[refhost::surface_channel::kVertexColoring];
    amount = refhost::SurfaceChannel{};
    amount.value[0] = 1.0;
    return copy;
}

// Puts `colour` on every corner of `polygon` (number `index` of `layer`) in the tint map: on the
// point, or, where the point already holds another colour (a point shared with a polygon of a
// surface with another gradient), on the corner alone.
void paintTint(refhost::MeshLayer& layer, const refhost::MeshPolygon& polygon, std::uint32_t index,
               const std::array<double, 3>& colour) {
    refhost::VertexMap& map = layer.vertexMap(refhost::vmap_type::kRgb, kTintMapName, 3);
    const std::vector<float> value = {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                      static_cast<float>(colour[2])};
    for (std::uint32_t point : polygon.vertices) {
        const auto [at, added] = map.pointValues.try_emplace(point, value);
        if (!added && at->second != value) map.polygonValues[{point, index}] = value;
    }
}

} // namespace

BakedObjectBuilder::BakedObjectBuilder(const refhost::Scene& scene, double time,
                                       const InstanceTints* tints)
    : scene_(scene), time_(time), tints_(tints) {
    mesh_.layers.emplace_back().number = 1;
}

const BakedObjectBuilder::Source& BakedObjectBuilder::source(refhost::ItemId item) {
    const auto found = sources_.find(item);
    if (found != sources_.end()) return found->second;
    Source s;
    const refhost::Item* it = scene_.item(item);
    if (it && it->type == refhost::ItemType::Object) {
        s.itemName = it->name;
        s.file = it->object.mesh.get();
        s.mesh = refhost::frozenMesh(*it);
        if (s.mesh) {
            s.world.reserve(s.mesh->points.size());
            for (const refhost::Vec3& w : refhost::worldPoints(scene_, item, *s.mesh, time_))
                s.world.push_back(
                    {static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z)});
        }
    }
    return sources_.emplace(item, std::move(s)).first->second;
}

const std::map<std::string, std::string>& BakedObjectBuilder::surfaceNames(const Source& source) {
    const auto found = renamed_.find(source.file);
    if (found != renamed_.end()) return found->second;
    std::map<std::string, std::string> names;
    if (const refhost::ObjectMesh* file = source.file) {
        // Envelopes move up past those of files copied before; a colour's three components stay
        // at consecutive indices.
        std::uint32_t highest = 0;
        for (const refhost::ObjectEnvelope& e : file->envelopes) {
            refhost::ObjectEnvelope copy = e;
            copy.index = e.index + nextEnvelope_ - 1;
            mesh_.envelopes.push_back(std::move(copy));
            highest = std::max(highest, e.index);
        }
        for (const refhost::ImageClip& clip : file->clips) {
            bool present = false;
            for (const refhost::ImageClip& existing : mesh_.clips) {
                if (existing.index != clip.index) continue;
                if (!sameClip(existing, clip))
                    throw std::runtime_error(
                        "the representative \"" + source.itemName + "\" gives image clip " +
                        std::to_string(clip.index) +
                        " another image than a representative baked before it; bake cannot "
                        "merge their textures into one object");
                present = true;
            }
            if (!present) mesh_.clips.push_back(clip);
        }
        for (const refhost::Surface& surface : file->surfaces) {
            const varnix::SurfaceTint* tint = tints_ ? tints_->tintOf(surface) : nullptr;
            if (!surface.vertexColorMap.empty()) tint = nullptr; // keeps its shader
            refhost::Surface copy = tint ? tintedFromMap(surface) : surface;
            for (auto& [channelName, channel] : copy.channels)
                if (channel.envelopeIndex != 0) channel.envelopeIndex += nextEnvelope_ - 1;
            std::string name = surface.name;
            for (int n = 2;; ++n) {
                copy.name = name;
                const refhost::Surface* existing = mesh_.surface(name);
                if (!existing) {
                    mesh_.surfaces.push_back(copy);
                    break;
                }
                if (surfaceBytes(*existing) == surfaceBytes(copy)) break; // copied before
                name = surface.name + " (" + std::to_string(n) + ")";
            }
            names[surface.name] = name;
            if (tint) tinted_[name] = tint;
        }
        nextEnvelope_ += highest;
    }
    return renamed_.emplace(source.file, std::move(names)).first->second;
}

std::size_t BakedObjectBuilder::polygonsOf(const std::vector<refhost::ItemId>& objects) {
    std::size_t n = 0;
    for (refhost::ItemId item : objects)
        if (const Source& s = source(item); s.mesh) n += s.mesh->polygons.size();
    return n;
}

std::size_t BakedObjectBuilder::pointsOf(const std::vector<refhost::ItemId>& objects) {
    std::size_t n = 0;
    for (refhost::ItemId item : objects)
        n += source(item).world.size();
    return n;
}

void BakedObjectBuilder::addInstance(const std::vector<refhost::ItemId>& objects,
                                     const varnix::InstanceNode& node) {
    refhost::MeshLayer& out = mesh_.layers.front();
    for (refhost::ItemId item : objects) {
        const Source& s = source(item);
        if (!s.mesh) continue;
        const std::map<std::string, std::string>& names = surfaceNames(s);
        if (out.points.size() + s.world.size() > kBakedPointLimit)
            throw std::runtime_error("the baked object would hold more than " +
                                     std::to_string(kBakedPointLimit) +
                                     " points, more than an object file can index");
        const auto pointBase = static_cast<std::uint32_t>(out.points.size());
        const auto polygonBase = static_cast<std::uint32_t>(out.polygons.size());
        for (const refhost::MeshPoint& p : s.world)
            out.points.push_back(moved(node.toWorld, p));
        for (const refhost::MeshPolygon& polygon : s.mesh->polygons) {
            refhost::MeshPolygon& copy = out.polygons.emplace_back(polygon);
            for (std::uint32_t& v : copy.vertices)
                v += pointBase;
            const auto renamed = names.find(polygon.surface);
            if (renamed != names.end()) copy.surface = renamed->second;
            const auto tinted = tinted_.find(copy.surface);
            if (tinted != tinted_.end())
                paintTint(out, copy, static_cast<std::uint32_t>(out.polygons.size() - 1),
                          InstanceTints::colour(*tinted->second, node.random));
        }
        for (const refhost::VertexMap& map : s.mesh->vertexMaps) {
            refhost::VertexMap& target = out.vertexMap(map.type, map.name, map.dimension);
            for (const auto& [point, values] : map.pointValues)
                target.pointValues[pointBase + point] = values;
            for (const auto& [key, values] : map.polygonValues)
                target.polygonValues[{pointBase + key.first, polygonBase + key.second}] = values;
        }
    }
}

refhost::ObjectMesh BakedObjectBuilder::take() {
    refhost::ObjectMesh taken = std::move(mesh_);
    mesh_ = refhost::ObjectMesh{};
    mesh_.layers.emplace_back().number = 1;
    return taken;
}

} // namespace cli
