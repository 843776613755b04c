// `varnix export`: the scene as the renderer sees it at one frame, instances included, as a glTF
// 2.0 file that other tools read (Blender, three.js, game engines).
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `export` subcommand to `app` (runs the module built into the tool, like `nodes`;
// `modulePath` must be empty). It ends the parse with exit status 0 after printing a note of what
// it wrote, or prints one message naming the file and ends it with exit status 1, having written
// nothing. `app` and `modulePath` must outlive the parse.
void addExportCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
