#include "cli/edit_command.h"

#include <memory>
#include <vector>

#include "cli/command_errors.h"
#include "cli/session_options.h"
#include "cli/shared_options.h"
#include "refhost/session/instancer_panel_session.h"

namespace cli {

namespace {

struct EditArguments {
    std::string scene;
    std::string output;
    std::string item;
    std::vector<std::string> sets;
    std::vector<std::string> presses;
    std::string content;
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

void run(const CLI::App& command, const EditArguments& a, const std::string& modulePath) {
    refhost::editInstancerSettings(a.scene, sessionOptions(modulePath, a.content), a.item,
                                   editsInOrder(command, a), a.output);
}

} // namespace

void addEditCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<EditArguments>();
    CLI::App* edit = app.add_subcommand(
        "edit", "Change an instancer's settings by label through its settings panel, then save");
    edit->add_option("scene", a->scene, "The scene file (.lws)")->required();
    edit->add_option("--item", a->item, "The item that carries the Varnix instancer")
        ->required()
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
    edit->add_option("-o,--output", a->output, "The scene file to write")
        ->required()
        ->check(kOutputFileName);
    addContentOption(*edit, a->content);
    edit->callback([a, edit, &modulePath] { runSubcommand([&] { run(*edit, *a, modulePath); }); });
}

} // namespace cli
