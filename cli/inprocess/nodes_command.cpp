// `varnix nodes`: the instances of every instancer, read from the module run in-process (see
// inprocess_session.cpp for why this part of the tool links module code).
#include "cli/inprocess/nodes_command.h"

#include "cli/command_errors.h"
#include "cli/inprocess/inprocess_session.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refhost/session/item_label.h"

namespace cli {

namespace {

struct NodesArguments {
    std::string scene;
    std::optional<int> frame;
    std::string format = "csv";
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

// Rows are written as they are made: a surface emitter has 64 instances per polygon corner, far
// too many to gather first.
void writeCsv(const std::vector<InstancerInstances>& all, std::ostream& out) {
    out << "item,node,representative,sourceId,random";
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            out << ',' << name << i;
    out << '\n';
    for (const InstancerInstances& instancer : all) {
        const std::string item = refhost::formatItemId(instancer.item);
        instancer.forEach([&](std::uint64_t k, std::int32_t representative,
                              std::uintptr_t source, const varnix::InstanceNode& node) {
            out << item << ',' << k << ',' << representative << ',' << hexValue(source) << ','
                << number(node.random, kRandomDigits);
            for (float v : node.toWorld)
                out << ',' << number(v, kMatrixDigits);
            for (float v : node.toLocal)
                out << ',' << number(v, kMatrixDigits);
            out << '\n';
        });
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

// An array of objects, one per instance, each dumped as it is made. IDs are strings, since a
// pointer-sized source ID need not fit a JSON number's exact range.
void writeJson(const std::vector<InstancerInstances>& all, std::ostream& out) {
    bool first = true;
    for (const InstancerInstances& instancer : all) {
        const std::string item = refhost::formatItemId(instancer.item);
        instancer.forEach([&](std::uint64_t k, std::int32_t representative,
                              std::uintptr_t source, const varnix::InstanceNode& node) {
            const nlohmann::ordered_json row = {{"item", item},
                                                {"node", k},
                                                {"representative", representative},
                                                {"sourceId", hexValue(source)},
                                                {"random", jsonNumber(node.random)},
                                                {"toWorld", jsonMatrix(node.toWorld)},
                                                {"toLocal", jsonMatrix(node.toLocal)}};
            out << (first ? "[\n" : ",\n") << row.dump();
            first = false;
        });
    }
    out << (first ? "[]\n" : "\n]\n");
}

void run(const NodesArguments& a, const std::string& modulePath) {
    const std::unique_ptr<refhost::HostSession> session =
        startInProcessSession(a.scene, a.frame, modulePath, "nodes");
    // Every instancer is read before the first line is written: a failure prints no half list.
    std::vector<InstancerInstances> all;
    for (const SessionInstancer& instancer : enabledInstancers(*session))
        all.push_back(readInstances(*session, instancer));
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
                 "built into the tool). A \"Surface\" instancer lists 64 instances per corner of "
                 "each polygon: polygons in order, then corners, then each corner's 8 x 8 cells "
                 "row by row; its source is the polygon and its representative the first");
    nodes->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    nodes->add_option("--frame", arguments->frame, "The frame (default: the scene's)");
    nodes->add_option("--format", arguments->format, "csv (default, with a header line) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    nodes->callback([arguments, &modulePath] {
        runSubcommand([&] { run(*arguments, modulePath); });
    });
}

} // namespace cli
