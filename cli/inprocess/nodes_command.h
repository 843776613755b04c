// `varnix nodes`: every instance node of every instancer of a scene, as CSV or JSON, so that
// instance transforms can be handed to other tools.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `nodes` subcommand to `app`. It runs from its own callback once the whole command line
// is parsed; `modulePath` (the tool's --module option) must be empty, since the command runs the
// module built into the tool. It ends the parse with exit status 0, or prints one message naming
// the file and ends it with exit status 1. `app` and `modulePath` must outlive the parse.
void addNodesCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
