#include "cli/edit_command.h"

#include <iostream>
#include <memory>
#include <vector>

#include "cli/command_errors.h"
#include "cli/session_options.h"
#include "cli/shared_options.h"
#include "refhost/session/instancer_panel_session.h"
#include "refhost/session/tint_panel_session.h"

namespace cli {

namespace {

struct EditArguments {
    std::string scene;
    std::string output;
    std::string item;
    std::vector<std::string> sets;
    std::vector<std::string> presses;
    std::string surface;
    std::string object;
    std::vector<std::string> keys;
    std::string content;
    bool list = false;
    CLI::Option* setOption = nullptr;
    CLI::Option* pressOption = nullptr;
};

// The edits in command-line order: CLI11 keeps each option's values apart, its parse order
// says which option came when.
std::vector<refhost::PanelEdit> editsInOrder(const CLI::App& command, const EditArguments& a) {
    std::vector<refhost::PanelEdit> edits;
    std::size_t set = 0, press = 0;
    for (const CLI::Option* option : command.parse_order()) {
        if (option == a.setOption && set < a.sets.size())
            edits.push_back(refhost::parseSetEdit(a.sets[set++]));
        else if (option == a.pressOption && press < a.presses.size())
            edits.push_back({refhost::PanelEdit::Kind::Press, a.presses[press++], {}});
    }
    return edits;
}

// A tint gradient's keys edited on its strip; the object file that holds the surface is written.
void editGradient(const EditArguments& a, const std::string& modulePath) {
    std::vector<refhost::TintGradientOp> ops;
    for (const std::string& key : a.keys) ops.push_back(refhost::parseTintGradientOp(key));
    refhost::TintPanelOptions options;
    options.session = sessionOptions(modulePath, a.content);
    options.object = a.object;
    refhost::editTintGradient(a.scene, a.surface, ops, a.output, options);
}

void run(const CLI::App& command, const EditArguments& a, const std::string& modulePath) {
    if (!a.surface.empty()) {
        requireOutputKind(a.output, ".lwo", "an object");
        return editGradient(a, modulePath);
    }
    if (a.list) {
        std::cout << refhost::listInstancerPanel(a.scene, sessionOptions(modulePath, a.content),
                                                 a.item);
        return;
    }
    requireOutputKind(a.output, ".lws", "a scene");
    for (const std::string& warning :
         refhost::editInstancerSettings(a.scene, sessionOptions(modulePath, a.content), a.item,
                                        editsInOrder(command, a), a.output))
        std::cerr << "varnix: warning: " << warning << "\n";
}

} // namespace

void addEditCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<EditArguments>();
    CLI::App* edit = app.add_subcommand(
        "edit", "Change an instancer's settings by label through its settings panel, then save "
                "the scene; or a tint gradient's keys on its strip, then save the object");
    edit->add_option("a scene", a->scene, "The scene file (.lws)")->required();
    CLI::Option* item = edit->add_option("--item", a->item,
                                         "The item that carries the Varnix instancer")
                            ->option_text("NAME");
    a->setOption = edit->add_option("--set", a->sets,
                                    "Set a control: \"Label=Value\" (choices by their text, "
                                    "percent as 50%, angles in degrees as H,P,B; repeatable)")
                       ->option_text("LABEL=VALUE")
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    a->pressOption = edit->add_option("--press", a->presses,
                                      "Press a button, e.g. \"Add Object\" (repeatable)")
                         ->option_text("LABEL")
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* surface =
        edit->add_option("--surface", a->surface,
                         "Edit the gradient of the surface's Varnix tint shader instead")
            ->option_text("NAME")
            ->excludes(item);
    item->excludes(surface);
    a->setOption->needs(item);
    a->pressOption->needs(item);
    edit->add_option("--object", a->object,
                     "The object whose surface is meant, when several objects have one of that "
                     "name")
        ->option_text("NAME")
        ->needs(surface);
    edit->add_option("--key", a->keys,
                     "Edit the strip's keys, in order (keys counted from 0): \"insert 0.5 "
                     "[#rrggbb]\", \"move 2 0.4\", \"delete 2\", \"colour 1 #00ff00\", "
                     "\"copy 1 3\" (repeatable)")
        ->option_text("OP")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->needs(surface);
    CLI::Option* output =
        edit->add_option("-o,--output", a->output,
                         "The file to write: the scene (.lws), or with --surface the object (.lwo)")
            ->check(kOutputFileName);
    edit->add_flag("--list", a->list,
                   "List every control of the item's settings panel and its sub-panels with "
                   "its value (as --set takes it), type and range or choices; writes nothing")
        ->needs(item)
        ->excludes(output)
        ->excludes(a->setOption)
        ->excludes(a->pressOption);
    addContentOption(*edit, a->content);
    edit->callback([a, edit, &modulePath] {
        if (a->item.empty() && a->surface.empty())
            throw CLI::RequiredError("--item or --surface");
        if (!a->list && a->output.empty()) throw CLI::RequiredError("-o,--output");
        runSubcommand([&] { run(*edit, *a, modulePath); });
    });
}

} // namespace cli
