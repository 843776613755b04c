// Why this file includes module headers, unlike the rest of the tool: the host interface carries
// no node data (the host only ever sees the instances rendered), so the nodes of an instancer can
// be read only from inside the module. This command therefore runs the module in-process: the
// tool's in-process target (cli/inprocess/, the only part of cli/ that links the module) carries
// the module's layers whole, and the reference host session is started on that same module's
// descriptor (ModuleLibrary::inProcess) instead of opening the shared library. The host then
// creates and loads the instancers through the module's ordinary entry points, and the objects
// behind the session's plug-ins are the ones this file reads; a second copy of the module (the
// shared library) is never loaded here.
#include "cli/inprocess/nodes_command.h"

#include "cli/command_errors.h"
#include "cli/inprocess/node_writer.h"
#include "cli/shared_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "distribution/build_nodes.h"
#include "distribution/instance_lists.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwprtcl.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/services/service_host.h"
#include "refhost/session/host_session.h"
#include "refhost/session/item_label.h"

namespace cli {

namespace {

struct NodesArguments {
    std::string scene;
    std::optional<int> frame;
    std::string format = "csv";
    std::string content;
};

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

// Instances delivered per batch: memory holds one batch of one instancer, whatever the count.
constexpr std::size_t kBatchSize = 65536;

// How an instance's source prints. The module keeps a particle's source as the address of the
// item's particle system list plus the particle's ID; the address differs from run to run, so the
// ID alone is printed. Every other source (item, point or polygon handle) is the host's own
// stable number and prints as it is.
std::function<std::string(varnix::SourceId)> sourceSpelling(LWItemID item) {
    const auto* particles = static_cast<const LWPSysFuncs*>(
        refhost::ServiceHost::globalFunc()(LWPSYSFUNCS_GLOBAL, GFUSE_TRANSIENT));
    LWPSysID* systems = particles && particles->getPSys ? particles->getPSys(item) : nullptr;
    const auto base = reinterpret_cast<varnix::SourceId>(systems);
    return [base](varnix::SourceId source) {
        constexpr varnix::SourceId kIdRange = varnix::SourceId{1} << 32;
        if (base != 0 && source >= base && source - base < kIdRange)
            return hexSource(source - base);
        return hexSource(source);
    };
}

// Every instance of the session's enabled custom object entries, in attach order, written as it
// is built. Entries that the scene disables are neither shown nor rendered by the host, so they
// have no instances.
void writeNodes(refhost::HostSession& session, NodeWriter& writer) {
    for (const refhost::AttachedPlugin& plugin : session.plugins()) {
        if (plugin.className != LWCUSTOMOBJ_HCLASS || !session.entryOf(plugin).enabled) continue;
        // The session created this instance through the module's own create, which makes an
        // OstrelInstanceObject for every custom object of this module.
        const auto* instancer = static_cast<const varnix::OstrelInstanceObject*>(
            static_cast<const varnix::LWPPlugin*>(plugin.instance.get()));
        const refhost::ItemId item = itemIdOf(instancer->item);
        const std::string itemText = refhost::formatItemId(item);
        const auto source = sourceSpelling(instancer->item);
        std::size_t written = 0;
        try {
            varnix::buildNodesInBatches(
                *instancer, varnix::DistributionHost::fromServices(), kBatchSize,
                [&](const varnix::InstanceLists& batch) {
                    NodeRow row;
                    row.item = itemText;
                    for (std::size_t k = 0; k < batch.size(); ++k) {
                        const varnix::InstanceNode& node = batch.nodes[k];
                        row.node = written++;
                        row.representative = batch.representativeIndex[k];
                        row.source = source(batch.sourceId[k]);
                        row.random = node.random;
                        std::copy(std::begin(node.toWorld), std::end(node.toWorld),
                                  row.toWorld.begin());
                        std::copy(std::begin(node.toLocal), std::end(node.toLocal),
                                  row.toLocal.begin());
                        writer.write(row);
                    }
                });
        } catch (const varnix::PluginException& e) {
            throw std::runtime_error(session.place(item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                     ": building the instances failed: " + e.message());
        }
    }
}

void run(const NodesArguments& a, const std::string& modulePath) {
    if (!modulePath.empty())
        throw std::runtime_error("--module " + modulePath +
                                 ": `nodes` runs the module built into the tool and loads no "
                                 "other module");
    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    options.messageEcho = stderr; // the module's messages, as the host would show them
    options.contentDirectory = a.content;

    refhost::HostSession session(refhost::loadScene(a.scene, options), a.scene, options);
    session.attachInstances();
    moveToFrame(session, a.frame);
    NodeWriter writer(a.format == "json" ? NodeWriter::Format::Json : NodeWriter::Format::Csv,
                      std::cout);
    writeNodes(session, writer);
    writer.finish();
}

} // namespace

void addNodesCommand(CLI::App& app, const std::string& modulePath) {
    auto arguments = std::make_shared<NodesArguments>();
    CLI::App* nodes = app.add_subcommand(
        "nodes", "Print every instance of every enabled Varnix instancer: item, node, "
                 "representative, source, random value and both transforms (runs the module "
                 "built into the tool)");
    nodes->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    nodes->add_option("--frame", arguments->frame, "The frame (default: the scene's)");
    nodes->add_option("--format", arguments->format, "csv (default, with a header line) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    addContentOption(*nodes, arguments->content);
    nodes->callback([arguments, &modulePath] {
        runSubcommand([&] { run(*arguments, modulePath); });
    });
}

} // namespace cli
