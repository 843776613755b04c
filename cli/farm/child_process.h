// Running another program (Slurm's sbatch, squeue, scancel) without a shell: its arguments go
// through as they are, so no name or option is ever read as shell syntax.
#pragma once

#include <string>
#include <vector>

namespace cli::farm {

struct ProgramRun {
    bool started = false; // false: the program could not be run (not installed)
    int exitCode = -1;    // 128 + signal when a signal ended it
    std::string out, err;
};

// Runs `arguments[0]` (looked up in PATH) with the rest as its arguments, with no standard input,
// and waits for it, collecting what it writes.
ProgramRun runProgram(const std::vector<std::string>& arguments);

} // namespace cli::farm
