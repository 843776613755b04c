// Options several varnix commands share, declared once so they read the same everywhere.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

// `--content DIR` on `command`, into `folder`: where the scene's objects and images are looked up.
inline CLI::Option* addContentOption(CLI::App& command, std::string& folder) {
    return command
        .add_option("--content", folder,
                    "The content directory: objects and images are looked up in it and nothing "
                    "outside it is opened (default: the scene's folder and its parent)")
        ->option_text("DIR");
}

// A file a command writes: an empty name is refused before anything is loaded.
inline const CLI::Validator kOutputFileName(
    [](std::string& name) {
        return name.empty() ? std::string("the output file name is empty") : std::string();
    },
    "FILE");

} // namespace cli
