// A scene's frames sent to Slurm as one job array: one task per frame or per chunk of frames,
// each running `varnix render` in the host's render-node mode with as many threads as Slurm gave
// it CPUs. Everything a submission needs and leaves lives in its farm folder, which every node
// must see (on one machine any folder; on a real cluster a shared one, like the frames' folder):
//
//   FOLDER/task.sh          the batch script every task runs
//   FOLDER/tasks            line k: the frames of task k
//   FOLDER/job              the job id Slurm gave
//   FOLDER/logs/task-K.log  task K's standard output and error (the render's plain lines)
//   FOLDER/results/FRAME    "FRAME NODE SECONDS EXIT", written by the task once the frame ends
//
// Slurm keeps no record of a task's end here (no accounting database), so the tasks record
// their own results.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cli::farm {

struct FarmRequest {
    std::filesystem::path scene;   // absolute
    std::filesystem::path pattern; // absolute output pattern (frame_list.h)
    std::vector<int> frames;
    int chunk = 1;                            // frames per task, >= 1
    int cpusPerTask = 2;                      // >= 1; also the render's --threads
    std::string partition, memory, timeLimit; // empty: the cluster's defaults
    std::vector<std::string> sbatchArguments; // passed to sbatch as they are
    bool skipExisting = false; // frames whose file exists are not submitted (nor rendered)
    std::vector<std::string> renderArguments; // further `varnix render` options (--size ...)
    std::filesystem::path tool;               // the varnix program the tasks run (absolute)
    std::filesystem::path module;             // the module it loads (absolute)
    std::filesystem::path folder; // the farm folder; empty: FRAMES/varnix-farm/STEM-STAMP
};

struct FarmSubmission {
    std::string jobId;
    std::filesystem::path folder;
    std::vector<std::vector<int>> tasks; // the frames of each task
    std::vector<int> skipped;            // frames whose file was there already
    std::filesystem::path logOf(std::size_t task) const;
};

// Writes the farm folder and submits the array with sbatch. With every frame in place already
// (skipExisting) nothing is submitted and jobId stays empty. Throws std::runtime_error with a
// message for the user: sbatch missing, sbatch's own refusal, a folder that cannot be written.
FarmSubmission submitFarmJob(const FarmRequest& request);

// `text` quoted for bash so that it reads back as exactly itself.
std::string shellQuoted(const std::string& text);

} // namespace cli::farm
