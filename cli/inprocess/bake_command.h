// `varnix bake`: the scene written again with every instance turned into real geometry, so that it
// can move to a tool that has no Varnix, and so that a render of instances can be compared with
// a render of the same geometry.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace cli {

// Most polygons a bake writes, over all instancers of the scene: a surface emitter makes 64
// instances per polygon corner, so an innocent-looking scene can ask for billions.
inline constexpr std::size_t kBakePolygonLimit = 4000000;

// Adds the `bake` subcommand to `app` (runs the module built into the tool, like `nodes`;
// `modulePath` must be empty). It ends the parse with exit status 0, or prints one message
// naming the file and ends it with exit status 1, having written nothing. `app` and `modulePath`
// must outlive the parse.
void addBakeCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
