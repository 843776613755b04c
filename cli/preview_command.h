// `varnix preview`: a scene's viewport with every instancer's preview, as SVG or PNG.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `preview` subcommand to `app`. It runs from its own callback once the whole command
// line is parsed, with `modulePath` (the tool's --module option; empty: the default module) read
// then; it ends the parse with exit status 0, or prints one message naming the file and ends it
// with exit status 1. `app` and `modulePath` must outlive the parse.
void addPreviewCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
