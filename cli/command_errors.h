// How every varnix command reports failure: one message naming the file and the place, then exit
// code 1.
#pragma once

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

namespace cli {

// Runs a command; returns the exit code (0, or 1 after printing the failure).
template <class Command> int runCommand(Command&& command) {
    try {
        command();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "varnix: " << e.what() << "\n";
        return 1;
    }
}

// The same from a CLI11 sub-command callback, which ends parsing with the exit code.
template <class Command> [[noreturn]] void runSubcommand(Command&& command) {
    if (runCommand(command) != 0) throw CLI::RuntimeError(1);
    throw CLI::Success();
}

} // namespace cli
