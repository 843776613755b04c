// `varnix nodes`: the instances of every instancer, read from the module run in-process (see
// inprocess_session.cpp for why this part of the tool links module code).
#include "cli/inprocess/nodes_command.h"

#include "cli/command_errors.h"
#include "cli/inprocess/inprocess_session.h"
#include "cli/inprocess/node_writer.h"
#include "cli/shared_options.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "distribution/build_nodes.h"
#include "distribution/instance_lists.h"
#include "distribution/surface_emitter_mesh.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwprtcl.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/services/service_host.h"
#include "refhost/session/item_label.h"

namespace cli {

namespace {

// Rows of surface-emitter instances written at most unless --limit says otherwise: a surface
// emitter makes 64 instances per polygon corner, so a dense emitter object would otherwise print
// gigabytes.
constexpr std::uint64_t kDefaultSurfaceRowLimit = 4000000;

struct NodesArguments {
    std::string scene;
    std::optional<int> frame;
    std::string format = "csv";
    std::string content;
    std::uint64_t limit = kDefaultSurfaceRowLimit;
};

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

// One instancer's instances, written as they are made: a surface emitter's cell by cell from its
// polygons, any other emitter's batch by batch as the distribution builds them.
void writeInstances(refhost::HostSession& session, const SessionInstancer& instancer,
                    NodeWriter& writer) {
    NodeRow row;
    row.item = refhost::formatItemId(instancer.item);
    const auto source = sourceSpelling(instancer.object->item);
    const auto write = [&](std::uint64_t index, std::int32_t representative,
                           varnix::SourceId sourceId, const varnix::InstanceNode& node) {
        row.node = index;
        row.representative = representative;
        row.source = source(sourceId);
        row.random = node.random;
        std::copy(std::begin(node.toWorld), std::end(node.toWorld), row.toWorld.begin());
        std::copy(std::begin(node.toLocal), std::end(node.toLocal), row.toLocal.begin());
        writer.write(row);
    };
    const varnix::DistributionHost host = varnix::DistributionHost::fromServices();
    if (varnix::isSurfaceEmitter(*instancer.object, host)) {
        readInstances(session, instancer).forEach(write);
        return;
    }
    std::uint64_t written = 0;
    try {
        varnix::buildNodesInBatches(*instancer.object, host, kBatchSize,
                                    [&](const varnix::InstanceLists& batch) {
                                        for (std::size_t k = 0; k < batch.size(); ++k)
                                            write(written++, batch.representativeIndex[k],
                                                  batch.sourceId[k], batch.nodes[k]);
                                    });
    } catch (const varnix::PluginException& e) {
        throw std::runtime_error(session.place(instancer.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                 ": building the instances failed: " + e.message());
    }
}

// Refuses, before a row is written, a scene whose surface emitters make more rows than `limit`.
void checkSurfaceRows(refhost::HostSession& session, const NodesArguments& a) {
    const varnix::DistributionHost host = varnix::DistributionHost::fromServices();
    std::uint64_t rows = 0;
    for (const SessionInstancer& instancer : enabledInstancers(session)) {
        if (!varnix::isSurfaceEmitter(*instancer.object, host)) continue;
        rows += readInstances(session, instancer).count();
        if (rows > a.limit)
            throw std::runtime_error(a.scene + ": the surface emitters make more than " +
                                     std::to_string(a.limit) + " instances (up to " +
                                     session.place(instancer.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                     "); nodes lists at most that many unless --limit allows more");
    }
}

void run(const NodesArguments& a, const std::string& modulePath) {
    const std::unique_ptr<refhost::HostSession> session =
        startInProcessSession(a.scene, a.frame, modulePath, "nodes", a.content);
    checkSurfaceRows(*session, a);
    NodeWriter writer(a.format == "json" ? NodeWriter::Format::Json : NodeWriter::Format::Csv,
                      std::cout);
    for (const SessionInstancer& instancer : enabledInstancers(*session))
        writeInstances(*session, instancer, writer);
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
    nodes
        ->add_option("--limit", arguments->limit,
                     "The most surface-emitter instances listed (default " +
                         std::to_string(kDefaultSurfaceRowLimit) +
                         "); more stops the command "
                         "before it prints anything")
        ->check(CLI::PositiveNumber);
    addContentOption(*nodes, arguments->content);
    nodes->callback(
        [arguments, &modulePath] { runSubcommand([&] { run(*arguments, modulePath); }); });
}

} // namespace cli
