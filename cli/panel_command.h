// `varnix panel`: draws a settings panel as the reference host lays it out, as a PNG a person can
// look at.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `panel` subcommand to `app`; it runs from its own callback and ends the parse with the
// exit status. `app` and `modulePath` must outlive the parse.
void addPanelCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
