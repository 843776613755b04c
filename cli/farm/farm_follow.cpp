#include "cli/farm/farm_follow.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cli/farm/child_process.h"

namespace cli::farm {

namespace fs = std::filesystem;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(250);

// True while squeue still lists a task of the job (pending, running or completing).
bool jobActive(const std::string& jobId) {
    const ProgramRun run =
        runProgram({"squeue", "--noheader", "--array", "--jobs=" + jobId, "--format=%i %t"});
    if (!run.started)
        throw std::runtime_error("squeue cannot be run: install Slurm's clients (slurm-wlm)");
    // A job that has left the controller's memory is unknown to squeue: it has ended.
    if (run.exitCode != 0) return false;
    return run.out.find_first_not_of(" \n") != std::string::npos;
}

// The result a task wrote for `frame`, if it is there and whole.
bool readResult(const fs::path& file, FrameResult& result) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream fields(line);
    int frame = 0, code = -1;
    std::string node;
    double seconds = 0.0;
    if (!(fields >> frame >> node >> seconds >> code)) return false;
    result.frame = frame;
    result.node = node;
    result.seconds = seconds;
    result.exitCode = code;
    return true;
}

} // namespace

bool cancelFarmJob(const std::string& jobId) {
    const ProgramRun run = runProgram({"scancel", jobId});
    return run.started && run.exitCode == 0;
}

FarmOutcome followFarmJob(const FarmSubmission& s,
                          const std::function<void(const FrameResult&)>& onFrame,
                          const std::atomic<bool>& stop) {
    const auto start = std::chrono::steady_clock::now();
    std::map<int, std::size_t> taskOf;
    for (std::size_t t = 0; t < s.tasks.size(); ++t)
        for (int f : s.tasks[t])
            taskOf[f] = t;
    std::map<int, bool> reported;
    FarmOutcome outcome;
    auto take = [&](FrameResult r) {
        r.log = s.logOf(taskOf[r.frame]);
        reported[r.frame] = true;
        (r.failed() ? outcome.failed : outcome.done) += 1;
        outcome.results.push_back(r);
        if (onFrame) onFrame(r);
    };
    auto collect = [&] {
        for (const auto& [frame, task] : taskOf) {
            if (reported.count(frame)) continue;
            FrameResult r;
            if (readResult(s.folder / "results" / std::to_string(frame), r) && r.frame == frame)
                take(r);
        }
    };

    bool cancelled = false;
    while (true) {
        if (stop && !cancelled) {
            cancelFarmJob(s.jobId);
            cancelled = true;
        }
        const bool active = jobActive(s.jobId);
        collect();
        if (!active) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    // Frames whose task ended without a word: killed or lost with its node, or cancelled here.
    for (const auto& [frame, task] : taskOf)
        if (!reported.count(frame)) {
            if (cancelled) {
                ++outcome.cancelled;
                continue;
            }
            FrameResult r;
            r.frame = frame;
            take(r);
        }
    outcome.interrupted = cancelled;
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

} // namespace cli::farm
