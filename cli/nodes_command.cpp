// Why this file includes module headers, unlike the rest of the tool: the host interface carries
// no node data (the host only ever sees the instances rendered), so the nodes of an instancer can
// be read only from inside the module. This command therefore runs the module in-process: the
// tool links the module's core whole, and the reference host session is started on that same
// module's descriptor (ModuleLibrary::inProcess) instead of opening the shared library. The host
// then creates and loads the instancers through the module's ordinary entry points, and their
// objects, the module's service slots and its instancer registry are the ones this file reads;
// a second copy of the module (the shared library) is never loaded here. Keep every other use of
// module code out of cli/.
#include "cli/nodes_command.h"

#include "cli/command_errors.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "distribution/instance_lists.h"
#include "framework/host/lwhandler.h"
#include "framework/lwp_mutex.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/session/host_session.h"
#include "refhost/session/item_label.h"
#include "render/render_state.h"

namespace cli {

namespace {

struct NodesArguments {
    std::string scene;
    std::optional<int> frame;
    std::string format = "csv";
};

// One instancer's nodes, copied out of the module.
struct InstancerNodes {
    refhost::ItemId item = refhost::kNullItem;
    varnix::InstanceLists lists;
};

// `value` with `digits` significant digits; "nan"/"inf" (CSV) or null (JSON) when not finite.
std::string number(double value, int digits, bool json) {
    if (!std::isfinite(value)) return json ? "null" : (std::isnan(value) ? "nan" : "inf");
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

std::string hexValue(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Matrices as floats (9 significant digits round-trip a float), the random value as a double
// (17 digits round-trip a double).
constexpr int kMatrixDigits = 9;
constexpr int kRandomDigits = 17;

void writeCsv(const std::vector<InstancerNodes>& all, std::ostream& out) {
    out << "item,node,representative,sourceId,random";
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            out << ',' << name << i;
    out << '\n';
    for (const InstancerNodes& instancer : all) {
        const std::string item = refhost::formatItemId(instancer.item);
        for (std::size_t k = 0; k < instancer.lists.size(); ++k) {
            const varnix::InstanceNode& node = instancer.lists.nodes[k];
            out << item << ',' << k << ',' << instancer.lists.representativeIndex[k] << ','
                << hexValue(instancer.lists.sourceId[k]) << ','
                << number(node.random, kRandomDigits, false);
            for (float v : node.toWorld)
                out << ',' << number(v, kMatrixDigits, false);
            for (float v : node.toLocal)
                out << ',' << number(v, kMatrixDigits, false);
            out << '\n';
        }
    }
}

void writeJsonMatrix(const char* name, const float (&m)[12], std::ostream& out) {
    out << ", \"" << name << "\": [";
    for (int i = 0; i < 12; ++i)
        out << (i ? ", " : "") << number(m[i], kMatrixDigits, true);
    out << ']';
}

// An array of objects; IDs are strings, since a pointer-sized source ID need not fit a JSON
// number's exact range.
void writeJson(const std::vector<InstancerNodes>& all, std::ostream& out) {
    out << '[';
    bool first = true;
    for (const InstancerNodes& instancer : all) {
        const std::string item = refhost::formatItemId(instancer.item);
        for (std::size_t k = 0; k < instancer.lists.size(); ++k) {
            const varnix::InstanceNode& node = instancer.lists.nodes[k];
            out << (first ? "\n" : ",\n") << "  {\"item\": \"" << item << "\", \"node\": " << k
                << ", \"representative\": " << instancer.lists.representativeIndex[k]
                << ", \"sourceId\": \"" << hexValue(instancer.lists.sourceId[k])
                << "\", \"random\": " << number(node.random, kRandomDigits, true);
            writeJsonMatrix("toWorld", node.toWorld, out);
            writeJsonMatrix("toLocal", node.toLocal, out);
            out << '}';
            first = false;
        }
    }
    out << (first ? "]\n" : "\n]\n");
}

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

// The module objects behind plug-in entries that the scene disables: the host neither shows nor
// renders them, so they have no instances to list.
std::set<const varnix::LWPPlugin*> disabledInstancers(refhost::HostSession& session) {
    std::set<const varnix::LWPPlugin*> disabled;
    for (const refhost::AttachedPlugin& plugin : session.plugins())
        if (plugin.className == LWCUSTOMOBJ_HCLASS && !session.entryOf(plugin).enabled)
            disabled.insert(static_cast<const varnix::LWPPlugin*>(plugin.instance.get()));
    return disabled;
}

std::vector<InstancerNodes> collectNodes(refhost::HostSession& session) {
    const std::set<const varnix::LWPPlugin*> disabled = disabledInstancers(session);
    std::vector<InstancerNodes> all;
    try {
        varnix::LWPMutexGuard lock(&varnix::renderMutex); // readers of the registry hold it
        // Every instancer the session created must be one this file can read: were the host
        // talking to another copy of the module, the registry here would not hold them.
        std::size_t attached = 0;
        for (const refhost::AttachedPlugin& plugin : session.plugins())
            attached += plugin.className == LWCUSTOMOBJ_HCLASS;
        if (attached != varnix::instancerRegistry.size())
            throw std::logic_error(session.sceneFile() + ": the host created " +
                                   std::to_string(attached) + " instancers but the module lists " +
                                   std::to_string(varnix::instancerRegistry.size()));
        for (const varnix::OstrelInstanceObject* instancer : varnix::instancerRegistry) {
            if (disabled.contains(instancer)) continue;
            InstancerNodes& nodes = all.emplace_back();
            nodes.item = itemIdOf(instancer->item);
            try {
                instancer->buildNodes(nodes.lists);
            } catch (const varnix::PluginException& e) {
                throw std::runtime_error(session.place(nodes.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                         ": building the instances failed: " + e.message());
            }
        }
    } catch (const varnix::PluginException& e) {
        throw std::runtime_error(session.sceneFile() + ": " + e.message());
    }
    return all;
}

void run(const NodesArguments& a, const std::string& modulePath) {
    if (!modulePath.empty())
        throw std::runtime_error("--module " + modulePath +
                                 ": `nodes` runs the module built into the tool and loads no "
                                 "other module");
    refhost::SessionOptions options;
    options.inProcessModule = &_mod_descrip;
    options.messageEcho = stderr; // the module's messages, as the host would show them

    refhost::HostSession session(refhost::loadLws(a.scene), a.scene, options);
    session.attachInstances();
    moveToFrame(session, a.frame);
    const std::vector<InstancerNodes> all = collectNodes(session);
    if (a.format == "json")
        writeJson(all, std::cout);
    else
        writeCsv(all, std::cout);
    std::cout.flush();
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
    nodes->callback([arguments, &modulePath] {
        runSubcommand([&] { run(*arguments, modulePath); });
    });
}

} // namespace cli
