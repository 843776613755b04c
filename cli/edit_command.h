// `varnix edit`: changes an instancer's settings by label through the module's own settings
// panel, as a user's edits in the host, then saves the scene.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `edit` subcommand to `app`; it runs from its own callback and ends the parse with the
// exit status. `app` and `modulePath` must outlive the parse.
void addEditCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
