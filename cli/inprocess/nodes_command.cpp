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
#include "cli/shared_options.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "distribution/instance_lists.h"
#include "framework/host/lwhandler.h"
#include "framework/lwp_plugin.h"
#include "framework/module_descriptor.h"
#include "framework/plugin_exception.h"
#include "instancer/ostrel_instance_object.h"
#include "refhost/formats/lws_reader.h"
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

// One instancer's nodes, copied out of the module.
struct InstancerNodes {
    refhost::ItemId item = refhost::kNullItem;
    varnix::InstanceLists lists;
};

// `value` with `digits` significant digits; "nan" or "inf" when not finite.
std::string number(double value, int digits) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : "inf";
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
                << number(node.random, kRandomDigits);
            for (float v : node.toWorld)
                out << ',' << number(v, kMatrixDigits);
            for (float v : node.toLocal)
                out << ',' << number(v, kMatrixDigits);
            out << '\n';
        }
    }
}

// A float matrix entry or random value as JSON: a number, or null when not finite.
nlohmann::ordered_json jsonNumber(double value) {
    return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json jsonMatrix(const float (&m)[12]) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (float v : m)
        values.push_back(jsonNumber(v));
    return values;
}

// An array of objects; IDs are strings, since a pointer-sized source ID need not fit a JSON
// number's exact range.
void writeJson(const std::vector<InstancerNodes>& all, std::ostream& out) {
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    for (const InstancerNodes& instancer : all) {
        const std::string item = refhost::formatItemId(instancer.item);
        for (std::size_t k = 0; k < instancer.lists.size(); ++k) {
            const varnix::InstanceNode& node = instancer.lists.nodes[k];
            nodes.push_back({{"item", item},
                             {"node", k},
                             {"representative", instancer.lists.representativeIndex[k]},
                             {"sourceId", hexValue(instancer.lists.sourceId[k])},
                             {"random", jsonNumber(node.random)},
                             {"toWorld", jsonMatrix(node.toWorld)},
                             {"toLocal", jsonMatrix(node.toLocal)}});
        }
    }
    out << nodes.dump(2) << '\n';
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

// The instancers of the session's enabled custom object entries, in attach order. Entries that
// the scene disables are neither shown nor rendered by the host, so they have no instances.
std::vector<InstancerNodes> collectNodes(refhost::HostSession& session) {
    std::vector<InstancerNodes> all;
    for (const refhost::AttachedPlugin& plugin : session.plugins()) {
        if (plugin.className != LWCUSTOMOBJ_HCLASS || !session.entryOf(plugin).enabled) continue;
        // The session created this instance through the module's own create, which makes an
        // OstrelInstanceObject for every custom object of this module.
        const auto* instancer = static_cast<const varnix::OstrelInstanceObject*>(
            static_cast<const varnix::LWPPlugin*>(plugin.instance.get()));
        InstancerNodes& nodes = all.emplace_back();
        nodes.item = itemIdOf(instancer->item);
        try {
            instancer->buildNodes(nodes.lists);
        } catch (const varnix::PluginException& e) {
            throw std::runtime_error(session.place(nodes.item, LWCUSTOMOBJ_HCLASS, "Varnix") +
                                     ": building the instances failed: " + e.message());
        }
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
    options.contentDirectory = a.content;

    refhost::HostSession session(refhost::loadScene(a.scene, options), a.scene, options);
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
    addContentOption(*nodes, arguments->content);
    nodes->callback([arguments, &modulePath] {
        runSubcommand([&] { run(*arguments, modulePath); });
    });
}

} // namespace cli
