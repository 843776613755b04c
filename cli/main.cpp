// The varnix command: argument parsing over the reference host.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "cli/command_errors.h"
#include "cli/edit_command.h"
#include "cli/farm_command.h"
#include "cli/inprocess/bake_command.h"
#include "cli/inprocess/export_command.h"
#include "cli/inprocess/nodes_command.h"
#include "cli/panel_command.h"
#include "cli/preview_command.h"
#include "cli/render_command.h"
#include "cli/shared_options.h"
#include "refhost/formats/interrupt_cleanup.h"
#include "refhost/session/module_path.h"
#include "refhost/session/scene_commands.h"

int main(int argc, char** argv) {
    // Ctrl-C or a farm's SIGTERM: no temporary file stays behind; finished outputs stay.
    refhost::removeTemporariesOnInterrupt();
    CLI::App app{"Varnix: object instancing for the host's scenes, run in the reference host."};
    app.set_version_flag("--version", std::string("varnix ") + VARNIX_VERSION);
    app.require_subcommand(0, 1);

    std::string modulePath;
    app.add_option("--module", modulePath,
                   "The Varnix module to load (default: $VARNIX_MODULE, else the built module)")
        ->option_text("FILE");

    std::string scene;
    std::string content;
    bool json = false;
    CLI::App* info = app.add_subcommand(
        "info", "Show a scene's items, motion, plug-ins and every Varnix instancer's settings");
    info->add_option("a scene", scene, "The scene file (.lws)")->required();
    info->add_flag("--json", json, "Print JSON instead of text");
    cli::addContentOption(*info, content);

    std::string output;
    CLI::App* save = app.add_subcommand(
        "save", "Load a scene through the module and save it again with every Varnix setting");
    save->add_option("a scene", scene, "The scene file (.lws)")->required();
    save->add_option("-o,--output", output, "The scene file to write")
        ->required()
        ->check(cli::kOutputFileName);
    cli::addContentOption(*save, content);

    cli::addPreviewCommand(app, modulePath);
    cli::addNodesCommand(app, modulePath);
    cli::addBakeCommand(app, modulePath);
    cli::addExportCommand(app, modulePath);
    cli::addRenderCommand(app, modulePath);
    cli::addFarmCommand(app, modulePath);
    cli::addEditCommand(app, modulePath);
    cli::addPanelCommand(app, modulePath);

    CLI11_PARSE(app, argc, argv);

    refhost::SessionOptions options;
    options.modulePath = refhost::resolveModulePath(modulePath, VARNIX_DEFAULT_MODULE);
    options.messageEcho = stderr; // the module's messages, as the host would show them
    options.contentDirectory = content;

    if (*info) {
        return cli::runCommand([&] { std::cout << refhost::sceneInfo(scene, options, json); });
    }
    if (*save) {
        return cli::runCommand([&] {
            cli::requireOutputKind(output, ".lws", "a scene");
            for (const std::string& warning : refhost::resaveScene(scene, output, options))
                std::cerr << "varnix: warning: " << warning << "\n";
        });
    }
    std::cout << app.help();
    return 0;
}
