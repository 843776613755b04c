// The varnix command: argument parsing over the reference host.
#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Varnix: object instancing for the host's scenes, run in the reference host."};
    app.set_version_flag("--version", std::string("varnix ") + VARNIX_VERSION);
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    if (argc == 1) std::cout << app.help();
    return 0;
}
