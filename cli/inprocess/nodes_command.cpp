// `varnix nodes`: the instances of every instancer, read from the module run in-process (see
// inprocess_session.cpp for why this part of the tool links module code).
#include "cli/inprocess/nodes_command.h"

#include "cli/command_errors.h"
#include "cli/inprocess/gltf_frame.h"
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
#include <vector>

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

// The initial values are what run sees for options that are not given; an empty frame leaves the
// session at the scene's own. The format and axes texts are checked by the option parser, so run
// tests each for one spelling and takes anything else as the default.
struct NodesArguments {
    std::string scene;
    std::optional<int> frame;
    std::string format = "csv";
    std::string axes = "host";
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
    // Without the particle service, or for an item without particle systems, the base becomes 0
    // and every source prints unchanged.
    LWPSysID* systems = particles && particles->getPSys ? particles->getPSys(item) : nullptr;
    const auto base = reinterpret_cast<varnix::SourceId>(systems);
    return [base](varnix::SourceId source) {
        constexpr varnix::SourceId kIdRange = varnix::SourceId{1} << 32;
        // With the list at 0x7F0000001000, source 0x7F0000001005 prints as 0x5. A source below the
        // base, or 2^32 or more above it, is no particle ID and prints whole. The lower bound is
        // tested first, so that the difference is never taken for a smaller source.
        if (base != 0 && source >= base && source - base < kIdRange)
            return hexSource(source - base);
        return hexSource(source);
    };
}

// One instancer's instances, written as they are made: a surface emitter's cell by cell from its
// polygons, any other emitter's batch by batch as the distribution builds them.
// The name of the object item each representative names ("" for none), by index.
std::vector<std::string> representativeNames(const refhost::Scene& scene,
                                             const varnix::OstrelInstanceObject& instancer) {
    std::vector<std::string> names;
    for (const varnix::RepresentativeSettings& entry : instancer.representatives) {
        const refhost::Item* item = scene.item(
            static_cast<refhost::ItemId>(reinterpret_cast<std::uintptr_t>(entry.object)));
        // An item the scene doesn't know still gets an entry; leaving it out would shift the later
        // names onto the wrong representatives.
        names.push_back(item ? item->name : std::string());
    }
    return names;
}

// Fields that are the same for the whole instancer are filled once, and the write lambda fills the
// rest for each instance. Both kinds of emitter go through that lambda, so their rows are made
// alike and differ only in how the instances are delivered.
void writeInstances(refhost::HostSession& session, const SessionInstancer& instancer,
                    NodeWriter& writer, bool rightHanded) {
    NodeRow row;
    row.item = refhost::formatItemId(instancer.item);
    row.itemName = session.scene().item(instancer.item)->name;
    row.frame = session.host().frame();
    row.time = session.host().time();
    const std::vector<std::string> names = representativeNames(session.scene(), *instancer.object);
    const auto source = sourceSpelling(instancer.object->item);
    const auto write = [&](std::uint64_t index, std::int32_t representative,
                           varnix::SourceId sourceId, const varnix::InstanceNode& node) {
        row.node = index;
        row.representative = representative;
        const auto r = static_cast<std::size_t>(representative);
        // A negative index turns into a huge unsigned one and fails the range test just like one
        // past the end, giving an empty name.
        row.representativeName = r < names.size() ? names[r] : std::string();
        row.source = source(sourceId);
        row.random = node.random;
        std::copy(std::begin(node.toWorld), std::end(node.toWorld), row.toWorld.begin());
        std::copy(std::begin(node.toLocal), std::end(node.toLocal), row.toLocal.begin());
        if (rightHanded) {
            // The decomposition and the position read the node's own host-frame matrix, not the
            // row's copy, which is mirrored further down. A sheared instance has no decomposition
            // but still gets its position, from translation entries 3, 7 and 11.
            const std::optional<GltfTrs> trs = decomposeInstance(node.toWorld);
            const refhost::Vec3 p = toGltf({node.toWorld[3], node.toWorld[7], node.toWorld[11]});
            row.position = {p.x, p.y, p.z};
            // The row is reused, so absence has to be assigned too; otherwise a sheared instance
            // would print the rotation and scale of the one before it.
            row.rotation = trs ? std::optional(trs->rotation) : std::nullopt;
            row.scale = trs ? std::optional(trs->scale) : std::nullopt;
            // These replace the host-frame copies made above. Mirroring both keeps them inverse to
            // each other: S is its own inverse, so (S M S)(S M^-1 S) is the identity.
            row.toWorld = mirroredMatrix(node.toWorld);
            row.toLocal = mirroredMatrix(node.toLocal);
        }
        writer.write(row);
    };
    const varnix::DistributionHost host = varnix::DistributionHost::fromServices();
    if (varnix::isSurfaceEmitter(*instancer.object, host)) {
        // This branch needs no try block, because readInstances already turns a module exception
        // into an error naming the item.
        readInstances(session, instancer).forEach(write);
        return;
    }
    // The count runs on across batches, since k restarts in each: after a first batch of 65536
    // instances, the next one begins at number 65536.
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
    // The limit applies to the sum over all enabled surface emitters, and other emitters are not
    // counted. Counting reads an emitter's polygons but makes no cells; the polygons are dropped
    // again and read anew when the rows are written.
    const varnix::DistributionHost host = varnix::DistributionHost::fromServices();
    std::uint64_t rows = 0;
    for (const SessionInstancer& instancer : enabledInstancers(session)) {
        if (!varnix::isSurfaceEmitter(*instancer.object, host)) continue;
        rows += readInstances(session, instancer).count();
        // Reaching the limit exactly is allowed. At the default, 15625 quads give 15625 * 4 * 64 =
        // 4000000 rows and pass; one more triangle adds 192 and is refused. Testing after each
        // emitter lets the message name the one that crossed the limit.
        if (rows > a.limit)
            throw std::runtime_error(a.scene + ": the surface emitters make more than " +
                                     std::to_string(a.limit) + " instances (up to " +
                                     session.place(instancer.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                     "); nodes lists at most that many unless --limit allows more");
    }
}

void run(const NodesArguments& a, const std::string& modulePath) {
    // The session has to outlive the loop below, because the instancers listed there are pointers
    // to its plug-ins and to the module's objects behind them.
    const std::unique_ptr<refhost::HostSession> session =
        startInProcessSession(a.scene, a.frame, modulePath, "nodes", a.content);
    const bool rightHanded = a.axes == "right-handed";
    // This must come before the writer is made: its constructor already prints the CSV header, and
    // a refused scene should leave standard output empty.
    checkSurfaceRows(*session, a);
    NodeWriter writer(a.format == "json" ? NodeWriter::Format::Json : NodeWriter::Format::Csv,
                      std::cout,
                      rightHanded ? NodeWriter::Axes::RightHanded : NodeWriter::Axes::Host);
    // Instance numbers restart at 0 for each instancer, so a row is identified by its item and
    // node together.
    for (const SessionInstancer& instancer : enabledInstancers(*session))
        writeInstances(*session, instancer, writer, rightHanded);
    // Needed even when no instancer is enabled, as it then writes the empty JSON array.
    writer.finish();
}

} // namespace

void addNodesCommand(CLI::App& app, const std::string& modulePath) {
    // The options write into this object during parsing, after this function has returned. The
    // callback's copy of the shared pointer keeps it alive until then.
    auto arguments = std::make_shared<NodesArguments>();
    CLI::App* nodes = app.add_subcommand(
        "nodes", "Print every instance of every enabled Varnix instancer as CSV or JSON rows "
                 "(runs the module built into the tool)");
    nodes->footer(
        "Each row: the instancer item's ID and name, the instance's number, the "
        "representative's index and object name, the source (point, polygon, particle or item), "
        "the random value, the frame and the time in seconds, then toWorld and toLocal.\n"
        "Matrices are 3x4, row-major, for column vectors: entries 0-2, 4-6, 8-10 are the rows of "
        "M and 3, 7, 11 the translation t, p' = M p + t; toWorld maps the representative, as the "
        "scene places it in world space, onto the instance, toLocal is its inverse.\n"
        "Axes are the host's: left-handed, Y up, X right, Z away from the viewer of an unturned "
        "camera; lengths in metres, angles in radians, the time in seconds (see --axes).");
    nodes->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    nodes->add_option("--frame", arguments->frame, "The frame (default: the scene's)");
    nodes->add_option("--format", arguments->format, "csv (default, with a header line) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    nodes
        ->add_option(
            "--axes", arguments->axes,
            "host (default) or right-handed: rows in a right-handed Y-up frame, the host's with "
            "Z mirrored (x, y, z) -> (x, y, -z), as glTF, Houdini and three.js use it "
            "(Blender: Z up, so turn +90 degrees about X), with before the matrices the "
            "instance's position (px py pz, metres), rotation as a unit quaternion (qx qy qz "
            "qw, w >= 0; Houdini's orient) and scale (sx sy sz; a mirroring instance has a "
            "negative sz), so that p' = position + rotation(scale * p); an instance that is "
            "sheared has no rotation and scale (empty in CSV, null in JSON): use its matrices, "
            "which are mirrored too (S M S, S = diag(1, 1, -1))")
        ->check(CLI::IsMember({"host", "right-handed"}));
    // Zero is refused by the check, so it can't be used to mean no limit.
    nodes
        ->add_option("--limit", arguments->limit,
                     "The most surface-emitter instances listed (default " +
                         std::to_string(kDefaultSurfaceRowLimit) +
                         "); more stops the command "
                         "before it prints anything")
        ->check(CLI::PositiveNumber);
    addContentOption(*nodes, arguments->content);
    // The module path is captured by reference and read only when the command runs, so it sees the
    // value as parsed by then; the caller's string must live that long.
    nodes->callback(
        [arguments, &modulePath] { runSubcommand([&] { run(*arguments, modulePath); }); });
}

} // namespace cli
