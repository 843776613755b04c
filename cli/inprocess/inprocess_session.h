// What the in-process commands share: the scene loaded into a reference-host session that runs the
// module built into the tool, and the instances of every instancer read out of that module.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "distribution/instance_lists.h"
#include "distribution/surface_emitter_mesh.h"
#include "refhost/session/host_session.h"

namespace varnix {
class OstrelInstanceObject;
}

namespace cli {

// Loads `scene`, starts the module built into the tool on it (module messages echoed to standard
// error, as the host would show them), attaches every plug-in and moves the host to `frame` (the
// scene's own frame when absent), handing every custom object the host's newTime. `modulePath`
// (the tool's --module option) must be empty: these commands load no other module; `command`
// names the command in that refusal. Objects and images are looked up in `content` (--content;
// empty: the scene's folder and its parent). Throws std::runtime_error (or the loader's
// FormatError) naming the file.
std::unique_ptr<refhost::HostSession> startInProcessSession(const std::string& scene,
                                                            std::optional<int> frame,
                                                            const std::string& modulePath,
                                                            const char* command,
                                                            const std::string& content = {});

// One instancer of the session whose scene entry is enabled.
struct SessionInstancer {
    refhost::AttachedPlugin* plugin = nullptr;
    varnix::OstrelInstanceObject* object = nullptr; // the module's object behind the plug-in
    refhost::ItemId item = refhost::kNullItem;      // the instancer item
};

// The enabled Varnix custom objects of the session, in attach order.
std::vector<SessionInstancer> enabledInstancers(refhost::HostSession& session);

// Every instance of one instancer at the session's time: the nodes of the null, point, particle
// and polygon emitters, or a surface emitter's polygons, whose instances are made on demand.
struct InstancerInstances {
    refhost::ItemId item = refhost::kNullItem;
    bool fromSurface = false;
    varnix::InstanceLists nodes;        // when not fromSurface
    varnix::SurfaceEmitterMesh surface; // when fromSurface

    std::uint64_t count() const { return fromSurface ? surface.instanceCount() : nodes.size(); }

    // visit(index, representative, sourceId, node) for every instance in order: the emitter's
    // order, or for a surface emitter polygons in scan order, each polygon's patches (one per
    // corner) in order, and each patch's 64 cells in rows (v ascending, u fastest); surface
    // instances all show the first representative and name their polygon as the source.
    template <class Visit> void forEach(Visit&& visit) const {
        if (!fromSurface) {
            for (std::size_t k = 0; k < nodes.size(); ++k)
                visit(std::uint64_t{k}, nodes.representativeIndex[k], nodes.sourceId[k],
                      nodes.nodes[k]);
            return;
        }
        std::uint64_t index = 0;
        varnix::forEachSurfaceInstance(surface, [&](std::size_t polygon, int,
                                                    const varnix::SurfaceCell&,
                                                    const varnix::InstanceNode& node) {
            visit(index++, std::int32_t{0},
                  reinterpret_cast<varnix::SourceId>(surface.polygons[polygon]), node);
        });
    }
};

// The object items each representative of `instancer` clones, by representative index, after the
// object check the renderer makes (a representative deleted from the scene becomes the scene's
// first object).
std::vector<std::vector<refhost::ItemId>> clonedObjects(varnix::OstrelInstanceObject& instancer);

// Reads one instancer's instances through the module's distribution. A failure throws
// std::runtime_error naming the scene file, the item and the plug-in.
InstancerInstances readInstances(refhost::HostSession& session, const SessionInstancer& instancer);

} // namespace cli
