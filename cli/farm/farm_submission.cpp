#include "cli/farm/farm_submission.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "cli/farm/child_process.h"
#include "refhost/render/frame_list.h"

namespace cli::farm {

namespace fs = std::filesystem;

namespace {

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error(path.string() + ": cannot be written");
}

// The batch script. Each frame is its own `varnix render`, so that a frame that fails leaves
// the rest of its chunk to land, and its result line says which frame it was.
std::string taskScript(const FarmRequest& r, const fs::path& folder) {
    std::string render = shellQuoted(r.tool.string()) + " --module " +
                         shellQuoted(r.module.string()) + " render " +
                         shellQuoted(r.scene.string()) + " --render-node -o " +
                         shellQuoted(r.pattern.string()) + " --threads \"$threads\"";
    for (const std::string& a : r.renderArguments)
        render += " " + shellQuoted(a);
    if (r.skipExisting) render += " --skip-existing";
    return "#!/bin/bash\n"
           "# Written by varnix farm: task K of the job array renders the frames on line K+1 of\n"
           "# the tasks file, each in the host's render-node mode, and records each frame's end.\n"
           "set -u\n"
           "farm=" +
           shellQuoted(folder.string()) +
           "\n"
           "frames=$(sed -n \"$((SLURM_ARRAY_TASK_ID + 1))p\" \"$farm/tasks\")\n"
           "# Nothing confines a task to its CPUs without cgroups: the render takes as many\n"
           "# threads as Slurm gave the task CPUs.\n"
           "threads=${SLURM_CPUS_PER_TASK:-1}\n"
           "node=${SLURMD_NODENAME:-$(hostname -s)}\n"
           "echo \"task $SLURM_ARRAY_TASK_ID of job $SLURM_ARRAY_JOB_ID on $node: frames "
           "$frames\"\n"
           "for frame in $frames; do\n"
           "    start=${EPOCHREALTIME/./}\n"
           "    " +
           render +
           " --frames \"$frame\"\n"
           "    code=$?\n"
           "    took=$(( ${EPOCHREALTIME/./} - start ))\n"
           "    printf '%s %s %d.%03d %d\\n' \"$frame\" \"$node\" $((took / 1000000)) \\\n"
           "        $((took / 1000 % 1000)) \"$code\" >\"$farm/results/.$frame\"\n"
           "    mv -f \"$farm/results/.$frame\" \"$farm/results/$frame\"\n"
           "done\n";
}

} // namespace

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

fs::path FarmSubmission::logOf(std::size_t task) const {
    return folder / "logs" / ("task-" + std::to_string(task) + ".log");
}

FarmSubmission submitFarmJob(const FarmRequest& r) {
    FarmSubmission s;
    // Frames whose file is in place are finished: files appear under their final name only
    // when whole.
    std::vector<int> frames;
    for (int f : r.frames) {
        std::error_code ec;
        if (r.skipExisting &&
            fs::is_regular_file(refhost::render::frameOutput(r.pattern, f, true), ec))
            s.skipped.push_back(f);
        else
            frames.push_back(f);
    }
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(r.chunk))
        s.tasks.emplace_back(
            frames.begin() + static_cast<std::ptrdiff_t>(i),
            frames.begin() + static_cast<std::ptrdiff_t>(
                                 std::min(frames.size(), i + static_cast<std::size_t>(r.chunk))));
    if (s.tasks.empty()) return s;

    // Without a configuration every Slurm client fails with a DNS lookup error that says little.
    const char* conf = std::getenv("SLURM_CONF");
    std::error_code missing;
    if ((!conf || !*conf) && !fs::exists("/etc/slurm/slurm.conf", missing))
        throw std::runtime_error("no Slurm configuration: export SLURM_CONF=FILE for the cluster "
                                 "(scripts/local-slurm.sh start prints the line for a local one)");

    s.folder =
        r.folder.empty()
            ? r.pattern.parent_path() / "varnix-farm" /
                  (r.scene.stem().string() + "-" + timeStamp() + "-" + std::to_string(::getpid()))
            : r.folder;
    std::error_code ec;
    // The outermost folder this submission makes, removed again if sbatch refuses.
    fs::path made;
    for (fs::path p = s.folder; !p.empty() && p != p.parent_path() && !fs::exists(p, ec);
         p = p.parent_path())
        made = p;
    fs::create_directories(s.folder / "logs", ec);
    fs::create_directories(s.folder / "results", ec);
    if (ec) throw std::runtime_error(s.folder.string() + ": cannot be made: " + ec.message());
    std::string lines;
    for (const auto& task : s.tasks) {
        for (std::size_t i = 0; i < task.size(); ++i)
            lines += (i ? " " : "") + std::to_string(task[i]);
        lines += "\n";
    }
    writeText(s.folder / "tasks", lines);
    writeText(s.folder / "task.sh", taskScript(r, s.folder));

    std::vector<std::string> sbatch = {"sbatch",
                                       "--parsable",
                                       "--array=0-" + std::to_string(s.tasks.size() - 1),
                                       "--job-name=varnix-" + r.scene.stem().string(),
                                       "--cpus-per-task=" + std::to_string(r.cpusPerTask),
                                       "--output=" + (s.folder / "logs" / "task-%a.log").string(),
                                       "--chdir=" + s.folder.string()};
    if (!r.partition.empty()) sbatch.push_back("--partition=" + r.partition);
    if (!r.memory.empty()) sbatch.push_back("--mem=" + r.memory);
    if (!r.timeLimit.empty()) sbatch.push_back("--time=" + r.timeLimit);
    sbatch.insert(sbatch.end(), r.sbatchArguments.begin(), r.sbatchArguments.end());
    sbatch.push_back((s.folder / "task.sh").string());
    const ProgramRun run = runProgram(sbatch);
    // A submission that did not happen leaves no folder behind.
    if ((!run.started || run.exitCode != 0) && !made.empty()) fs::remove_all(made, ec);
    if (!run.started)
        throw std::runtime_error("sbatch cannot be run: install Slurm's clients (slurm-wlm; "
                                 "scripts/install-deps.sh) or run where they are");
    if (run.exitCode != 0) {
        std::string why = run.err.empty() ? run.out : run.err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        throw std::runtime_error("sbatch refused the job (exit " + std::to_string(run.exitCode) +
                                 "): " + why);
    }
    s.jobId = run.out.substr(0, run.out.find_first_of(";\n"));
    if (s.jobId.empty() || s.jobId.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("sbatch gave no job id: \"" + run.out + "\"");
    writeText(s.folder / "job", s.jobId + "\n");
    return s;
}

} // namespace cli::farm
