#include "cli/panel_command.h"

#include <memory>
#include <optional>

#include "cli/command_errors.h"
#include "cli/session_options.h"
#include "cli/shared_options.h"
#include "refhost/session/instancer_panel_session.h"

namespace cli {

namespace {

struct PanelArguments {
    std::string scene;
    std::string output;
    std::string item;
    std::string sub;
    std::string content;
};

std::string checkSubPanel(const std::string& name) {
    return refhost::subPanelNamed(name) ? std::string()
                                        : "expected rotation or scaling, got \"" + name + "\"";
}

void run(const PanelArguments& a, const std::string& modulePath) {
    std::optional<refhost::InstancerSubPanel> sub;
    if (!a.sub.empty()) sub = refhost::subPanelNamed(a.sub);
    refhost::drawInstancerPanel(a.scene, sessionOptions(modulePath, a.content), a.item, sub,
                                a.output);
}

} // namespace

void addPanelCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<PanelArguments>();
    CLI::App* panel = app.add_subcommand(
        "panel", "Draw an instancer's settings panel, as the host shows it, into a PNG");
    panel->add_option("scene", a->scene, "The scene file (.lws)")->required();
    // The item's instancer panel; other kinds of panel get options of their own beside it.
    panel->add_option("--item", a->item, "The item that carries the Varnix instancer")
        ->required()
        ->option_text("NAME");
    panel->add_option("--sub", a->sub,
                      "Draw a sub-panel instead, opened with its button: rotation or scaling")
        ->check(checkSubPanel, "rotation|scaling");
    panel->add_option("-o,--output", a->output, "The PNG to write")
        ->required()
        ->check(kOutputFileName);
    addContentOption(*panel, a->content);
    panel->callback([a, &modulePath] { runSubcommand([&] { run(*a, modulePath); }); });
}

} // namespace cli
