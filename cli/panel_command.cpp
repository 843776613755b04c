#include "cli/panel_command.h"

#include <memory>
#include <optional>

#include "cli/command_errors.h"
#include "cli/session_options.h"
#include "cli/shared_options.h"
#include "refhost/session/instancer_panel_session.h"
#include "refhost/session/tint_panel_session.h"

namespace cli {

namespace {

struct PanelArguments {
    std::string scene;
    std::string output;
    std::string item;
    std::string sub;
    std::string surface;
    std::string object;
    bool wholePanel = false;
    std::string content;
};

std::string checkSubPanel(const std::string& name) {
    return refhost::subPanelNamed(name) ? std::string()
                                        : "expected rotation or scaling, got \"" + name + "\"";
}

void run(const PanelArguments& a, const std::string& modulePath) {
    requireOutputKind(a.output, ".png", "a PNG image");
    if (!a.surface.empty()) {
        refhost::TintPanelOptions options;
        options.session = sessionOptions(modulePath, a.content);
        options.object = a.object;
        options.wholePanel = a.wholePanel;
        refhost::drawTintStrip(a.scene, a.surface, a.output, options);
        return;
    }
    std::optional<refhost::InstancerSubPanel> sub;
    if (!a.sub.empty()) sub = refhost::subPanelNamed(a.sub);
    refhost::drawInstancerPanel(a.scene, sessionOptions(modulePath, a.content), a.item, sub,
                                a.output);
}

} // namespace

void addPanelCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<PanelArguments>();
    CLI::App* panel = app.add_subcommand(
        "panel", "Draw an instancer's settings panel or a tint gradient strip, as the host shows "
                 "it, into a PNG");
    panel->add_option("scene", a->scene, "The scene file (.lws)")->required();
    // Either an item's instancer panel or a surface's tint gradient editor.
    CLI::Option* item =
        panel->add_option("--item", a->item, "The item that carries the Varnix instancer")
            ->option_text("NAME");
    CLI::Option* surface =
        panel->add_option("--surface", a->surface,
                          "Draw the gradient strip of the surface's Varnix tint shader instead")
            ->option_text("NAME")
            ->excludes(item);
    item->excludes(surface);
    panel->add_option("--sub", a->sub,
                      "Draw a sub-panel instead, opened with its button: rotation or scaling")
        ->check(checkSubPanel, "rotation|scaling")
        ->needs(item);
    panel->add_option("--object", a->object,
                      "The object whose surface is meant, when several objects have one of "
                      "that name")
        ->option_text("NAME")
        ->needs(surface);
    panel->add_flag("--whole", a->wholePanel,
                    "Draw the gradient editor's whole panel, not just the strip")
        ->needs(surface);
    panel->add_option("-o,--output", a->output, "The PNG to write")
        ->required()
        ->check(kOutputFileName);
    addContentOption(*panel, a->content);
    panel->callback([a, &modulePath] {
        if (a->item.empty() && a->surface.empty())
            throw CLI::RequiredError("--item or --surface");
        runSubcommand([&] { run(*a, modulePath); });
    });
}

} // namespace cli
