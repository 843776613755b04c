// `varnix render`: renders a scene (the shipped demo scene without one) to PNG or EXR.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `render` subcommand to `app`; like the other subcommands it runs from its own
// callback and ends the parse with the exit status. `app` and `modulePath` must outlive the
// parse.
void addRenderCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
