// Why this file includes module headers, unlike the rest of the tool: the host interface carries
// no instance data (the host only ever sees the instances rendered), so instances can be read
// only from inside the module. The tool's in-process target (cli/inprocess/, the only part of
// cli/ that links the module) carries the module's layers whole, and the reference host session
// is started on that same module's descriptor (ModuleLibrary::inProcess) instead of opening the
// shared library. The host then creates and loads the instancers through the module's ordinary
// entry points, and the objects behind the session's plug-ins are the ones these commands read;
// a second copy of the module (the shared library) is never loaded here.
#include "cli/inprocess/inprocess_session.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "distribution/build_nodes.h"
#include "distribution/distribution_context.h"
#include "framework/host/lwhandler.h"
#include "framework/host_services.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/formats/lws_reader.h"
#include "spatial/representative_cache.h"

namespace cli {

namespace {

refhost::ItemId itemIdOf(LWItemID item) {
    return static_cast<refhost::ItemId>(reinterpret_cast<std::uintptr_t>(item));
}

// Moves the host to the chosen frame and hands every custom object the host's newTime, through
// which the module fetches its per-frame services again and so reads the host's time.
void moveToFrame(refhost::HostSession& session, std::optional<int> frame) {
    if (frame) session.host().setFrame(*frame);
    for (refhost::AttachedPlugin& plugin : session.plugins()) {
        if (plugin.className != LWCUSTOMOBJ_HCLASS) continue;
        if (LWError error = plugin.instance.newTime(session.host().frame(), session.host().time()))
            throw std::runtime_error(
                session.place(plugin.item, plugin.className, plugin.serverName) +
                ": newTime failed: " + error);
    }
}

// Which representatives of a surface emitter have geometry, as the renderer's cache loads it.
struct SurfaceShown {
    bool anyRepresentative = false;
    bool firstRepresentative = false;
};

SurfaceShown surfaceShown(varnix::OstrelInstanceObject& instancer) {
    SurfaceShown shown;
    varnix::RepresentativeCache& cache = varnix::representativeCache();
    for (std::size_t k = 0; k < instancer.representatives.size(); ++k) {
        varnix::RepresentativeSettings& entry = instancer.representatives[k];
        instancer.checkObject(entry);
        const bool geometry = cache.get(entry.object).hasGeometry();
        shown.anyRepresentative = shown.anyRepresentative || geometry;
        if (k == 0) shown.firstRepresentative = geometry;
    }
    cache.clear(); // loaded for this question only; nothing renders in these commands
    return shown;
}

} // namespace

std::unique_ptr<refhost::HostSession> startInProcessSession(const std::string& scene,
                                                            std::optional<int> frame,
                                                            const std::string& modulePath,
                                                            const char* command,
                                                            const std::string& content) {
    if (!modulePath.empty())
        throw std::runtime_error("--module " + modulePath + ": `" + command +
                                 "` runs the module built into the tool and loads no other "
                                 "module");
    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    options.messageEcho = stderr; // the module's messages, as the host would show them
    options.contentDirectory = content;
    auto session =
        std::make_unique<refhost::HostSession>(refhost::loadScene(scene, options), scene, options);
    session->attachInstances();
    moveToFrame(*session, frame);
    return session;
}

std::vector<SessionInstancer> enabledInstancers(refhost::HostSession& session) {
    std::vector<SessionInstancer> all;
    for (refhost::AttachedPlugin& plugin : session.plugins()) {
        // Entries that the scene disables are neither shown nor rendered by the host.
        if (plugin.className != LWCUSTOMOBJ_HCLASS || !session.entryOf(plugin).enabled) continue;
        // The session created this instance through the module's own create, which makes an
        // OstrelInstanceObject for every custom object of this module.
        auto* object = static_cast<varnix::OstrelInstanceObject*>(
            static_cast<varnix::LWPPlugin*>(plugin.instance.get()));
        all.push_back({&plugin, object, itemIdOf(object->item)});
    }
    return all;
}

std::vector<std::vector<refhost::ItemId>> clonedObjects(varnix::OstrelInstanceObject& o) {
    std::vector<std::vector<refhost::ItemId>> objects;
    for (varnix::RepresentativeSettings& entry : o.representatives) {
        o.checkObject(entry);
        std::vector<refhost::ItemId>& ids = objects.emplace_back();
        for (LWItemID item :
             varnix::representativeObjects(entry.object, varnix::hostServices.itemInfo))
            ids.push_back(itemIdOf(item));
    }
    return objects;
}

InstancerInstances readInstances(refhost::HostSession& session, const SessionInstancer& instancer) {
    InstancerInstances out;
    out.item = instancer.item;
    try {
        const varnix::DistributionHost host = varnix::DistributionHost::fromServices();
        if (varnix::isSurfaceEmitter(*instancer.object, host)) {
            out.fromSurface = true;
            // The renderer's rule: no polygon is read unless some representative has geometry,
            // and every cell shows the first representative, so without its geometry no cell
            // has an instance.
            const SurfaceShown shown = surfaceShown(*instancer.object);
            if (shown.anyRepresentative)
                varnix::readSurfaceEmitterMesh(*instancer.object, host, out.surface);
            if (!shown.firstRepresentative) out.surface = varnix::SurfaceEmitterMesh{};
        } else {
            instancer.object->buildNodes(out.nodes);
        }
    } catch (const varnix::PluginException& e) {
        throw std::runtime_error(session.place(out.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                 ": building the instances failed: " + e.message());
    }
    return out;
}

} // namespace cli
