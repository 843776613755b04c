// Following a submitted job array to its end: each frame's result as its task records it, the
// job's end by polling squeue (sbatch --wait returns seconds late), and cancelling it.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/farm/farm_submission.h"

namespace cli::farm {

struct FrameResult {
    int frame = 0;
    std::string node; // empty when the task recorded nothing (killed, node lost)
    double seconds = 0.0;
    int exitCode = -1;         // the render's exit; -1 when nothing was recorded
    std::filesystem::path log; // the log of the frame's task
    bool failed() const { return exitCode != 0; }
};

struct FarmOutcome {
    std::vector<FrameResult> results; // in the order frames finished; unrecorded ones last
    int done = 0, failed = 0;
    int cancelled = 0;        // frames not rendered because the job was cancelled here
    bool interrupted = false; // `stop` was raised and the job was cancelled
    double seconds = 0.0;     // wall time of the follow
};

// Polls the results folder and squeue until the job has no task left, calling `onFrame` for each
// frame as its result appears, then once for each frame whose task recorded nothing. When `stop`
// becomes true, the job is cancelled (scancel) and followed until Slurm has ended its tasks; the
// frames it left unrendered count as cancelled, not failed. Throws std::runtime_error when squeue
// cannot be run.
FarmOutcome followFarmJob(const FarmSubmission& submission,
                          const std::function<void(const FrameResult&)>& onFrame,
                          const std::atomic<bool>& stop);

// Cancels the job; true when scancel accepted it.
bool cancelFarmJob(const std::string& jobId);

} // namespace cli::farm
