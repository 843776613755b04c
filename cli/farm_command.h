// `varnix farm`: a scene's frames rendered on a Slurm cluster as one job array.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// Adds the `farm` subcommand to `app`; it runs from its own callback and ends the parse with the
// exit status: 0 when every frame is done (or, without --wait, once the job is submitted), 1
// when a frame failed or the job could not be submitted, 130 or 143 when --wait was interrupted
// (the job is cancelled then). `app` and `modulePath` must outlive the parse.
void addFarmCommand(CLI::App& app, const std::string& modulePath);

} // namespace cli
