/*
 * Turns the farm command line into a FarmRequest, submits it and reports how it went. The option
 * bindings fill one shared FarmArguments during the parse; the subcommand's callback then passes
 * it to run, whose result becomes the exit status. Without --wait the work ends once the job id is
 * printed. With --wait, followFarmJob hands back each frame's result for printing, and two atomics
 * carry a signal from the handler to the follow loop and to the exit status.
 */
#include "cli/farm_command.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/command_errors.h"
#include "cli/farm/farm_follow.h"
#include "cli/farm/farm_submission.h"
#include "cli/render_progress.h"
#include "cli/shared_options.h"
#include "refhost/render/frame_list.h"
#include "refhost/render/image_output.h"
#include "refhost/session/module_path.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Values are kept as typed: run makes the paths absolute, while resubmitCommand puts the typed
// text back into the line it prints. An empty string or a zero sample count means the option was
// not given.
struct FarmArguments {
    std::string scene;
    std::string frames;
    std::string output;
    bool wait = false;
    int chunk = 1;
    int cpusPerTask = 2;
    std::string partition, memory, timeLimit;
    std::vector<std::string> sbatch;
    bool skipExisting = false;
    std::string size;
    int samples = 0;
    bool floatExr = false;
    bool alpha = false;
    std::string content;
    std::string folder;
};

// Raised by SIGINT or SIGTERM while --wait follows the job; the follow loop cancels the job.
std::atomic<bool> interrupted{false};
// Zero until a signal arrives; run later builds the exit status from it.
std::atomic<int> interruptSignal{0};

// The number is stored before the flag, so code that sees the flag raised also finds the number. A
// handler may do very little, so it only sets these atomics and leaves cancelling to the follow
// loop.
extern "C" void onInterrupt(int signal) {
    interruptSignal = signal;
    interrupted = true;
}

// Tasks get paths that do not depend on the directory this command was started in. Normalising
// works on the text alone and follows no links: started in /home/u, "shots/../a.lws" becomes
// /home/u/a.lws.
fs::path absolute(const fs::path& p) {
    return fs::absolute(p).lexically_normal();
}

// The /proc link leads to the running binary itself, however it was started, so the tasks run the
// same program and PATH plays no part.
fs::path thisProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot tell where the varnix program is: " + ec.message());
    return self;
}

// The command that submits only what is still missing after a failed or interrupted run.
std::string resubmitCommand(const FarmArguments& a) {
    std::string line = "varnix farm " + farm::shellQuoted(a.scene) + " --frames " +
                       farm::shellQuoted(a.frames) + " -o " + farm::shellQuoted(a.output) +
                       " --skip-existing";
    if (a.wait) line += " --wait";
    return line;
}

// Returns the exit status for outcomes it has reported itself; other failures leave as exceptions,
// which the subcommand's callback turns into status 1.
int run(const FarmArguments& a, const std::string& modulePath) {
    // Everything a task needs is checked here, before anything is submitted.
    const fs::path scene = absolute(a.scene), pattern = absolute(a.output);
    // With an error code the file tests return false on a failed lookup instead of throwing, so
    // the user gets the messages written here.
    std::error_code ec;
    if (!fs::is_regular_file(scene, ec)) throw std::runtime_error(a.scene + ": no such scene file");
    // The returned kind is dropped: the call is here for its check of the pattern.
    refhost::render::imageKindOf(pattern);
    refhost::render::checkOutputPattern(pattern);
    // The pattern is absolute by now, so a bare file name also has a parent folder to test: the
    // current directory.
    if (!fs::is_directory(pattern.parent_path(), ec))
        throw std::runtime_error(a.output + ": the folder " + pattern.parent_path().string() +
                                 " does not exist");

    farm::FarmRequest request;
    request.scene = scene;
    request.pattern = pattern;
    request.frames = refhost::render::parseFrameList(a.frames);
    request.chunk = a.chunk;
    request.cpusPerTask = a.cpusPerTask;
    request.partition = a.partition;
    request.memory = a.memory;
    request.timeLimit = a.timeLimit;
    request.sbatchArguments = a.sbatch;
    request.skipExisting = a.skipExisting;
    // Render options are forwarded only when given, so that otherwise the render's own defaults
    // apply. An option and its value go in as two separate arguments.
    if (!a.size.empty())
        request.renderArguments.insert(request.renderArguments.end(), {"--size", a.size});
    // Zero stands for "not given"; the option's range check starts at 1, so no user value can be
    // mistaken for it.
    if (a.samples > 0)
        request.renderArguments.insert(request.renderArguments.end(),
                                       {"--samples", std::to_string(a.samples)});
    if (a.floatExr) request.renderArguments.push_back("--float");
    if (a.alpha) request.renderArguments.push_back("--alpha");
    if (!a.content.empty())
        request.renderArguments.insert(request.renderArguments.end(),
                                       {"--content", absolute(a.content).string()});
    request.tool = thisProgram();
    request.module = absolute(refhost::resolveModulePath(modulePath, VARNIX_DEFAULT_MODULE));
    // Left empty, the folder tells submitFarmJob to choose its default below the frames' folder.
    if (!a.folder.empty()) request.folder = absolute(a.folder);

    // Signals are caught from before the submission, so that an interrupt between sbatch and the
    // follow still cancels the job.
    if (a.wait) {
        // From here on an interrupt no longer ends the program by itself; it only raises the flag
        // that the follow loop is given. Without --wait the default action stays in force.
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
    }
    const farm::FarmSubmission s = farm::submitFarmJob(request);
    for (int f : s.skipped)
        std::fprintf(stderr, "skipped %s (exists)\n",
                     refhost::render::frameOutput(pattern, f, true).string().c_str());
    // An empty job id means that every frame was skipped, so there is nothing to follow even with
    // --wait, and the command succeeds.
    if (s.jobId.empty()) {
        std::fprintf(stderr, "varnix: every frame's file is in place: nothing to submit\n");
        return 0;
    }
    // Frames are summed over the tasks because the last chunk may be short: ten frames with
    // --chunk 4 make tasks of 4, 4 and 2, reported as 10 frames in 3 tasks.
    std::size_t frames = 0;
    for (const auto& t : s.tasks)
        frames += t.size();
    std::fprintf(stderr, "varnix: submitted job %s: %zu frame%s in %zu task%s; farm folder %s\n",
                 s.jobId.c_str(), frames, frames == 1 ? "" : "s", s.tasks.size(),
                 s.tasks.size() == 1 ? "" : "s", s.folder.string().c_str());
    if (!a.wait) {
        // The id is alone on standard output and the messages go to standard error, so a script
        // can capture it with a command substitution.
        std::cout << s.jobId << "\n";
        std::fprintf(stderr,
                     "varnix: follow it with: squeue --array --jobs=%s; each task's log is in "
                     "%s/logs, each frame's result in %s/results\n",
                     s.jobId.c_str(), s.folder.string().c_str(), s.folder.string().c_str());
        return 0;
    }

    const farm::FarmOutcome outcome = farm::followFarmJob(
        s,
        [](const farm::FrameResult& r) {
            // A negative exit code marks a frame without a recorded result. It must be tested
            // before failed(), because that branch prints a node and a time, which such a frame
            // does not have.
            if (r.exitCode < 0)
                std::fprintf(stdout,
                             "frame %d failed: its task recorded no result (cancelled, "
                             "killed or lost with its node); log %s\n",
                             r.frame, r.log.string().c_str());
            else if (r.failed())
                std::fprintf(stdout, "frame %d node %s %.1f s exit %d failed; log %s\n", r.frame,
                             r.node.c_str(), r.seconds, r.exitCode, r.log.string().c_str());
            else
                std::fprintf(stdout, "frame %d node %s %.1f s exit 0\n", r.frame, r.node.c_str(),
                             r.seconds);
            // Standard output is fully buffered when it goes to a file or pipe; without the flush
            // the lines would not show up as frames end.
            std::fflush(stdout);
        },
        interrupted);
    std::string cancelled;
    if (outcome.interrupted) cancelled = ", " + std::to_string(outcome.cancelled) + " cancelled";
    std::fprintf(stdout, "varnix: job %s: %d frame%s done, %d failed, %zu skipped%s, wall %s\n",
                 s.jobId.c_str(), outcome.done, outcome.done == 1 ? "" : "s", outcome.failed,
                 s.skipped.size(), cancelled.c_str(), readableSeconds(outcome.seconds).c_str());
    std::fflush(stdout);
    // Tested before the failure count, so an interrupted run that also had failed frames still
    // reports the signal in its status.
    if (outcome.interrupted) {
        std::fprintf(stderr,
                     "varnix: interrupted: job %s cancelled; to render what is missing: %s\n",
                     s.jobId.c_str(), resubmitCommand(a).c_str());
        // The shell's convention for a signal: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
        // SIGINT stands in if no number was stored.
        return 128 + (interruptSignal ? interruptSignal.load() : SIGINT);
    }
    if (outcome.failed > 0) {
        std::fprintf(stderr, "varnix: %d frame%s failed; to render only what is missing: %s\n",
                     outcome.failed, outcome.failed == 1 ? "" : "s", resubmitCommand(a).c_str());
        return 1;
    }
    return 0;
}

} // namespace

void addFarmCommand(CLI::App& app, const std::string& modulePath) {
    // The options keep references to these fields and fill them during the parse, after this
    // function has returned. The callback's copy of the pointer keeps the struct alive until then.
    auto a = std::make_shared<FarmArguments>();
    CLI::App* farm = app.add_subcommand(
        "farm", "Render a scene's frames on a Slurm cluster as one job array (one task per "
                "frame or chunk, each in the host's render-node mode)");
    farm->add_option("scene", a->scene, "The scene file (.lws), on a folder every node sees")
        ->required();
    farm->add_option("--frames", a->frames, "Frames and ranges such as 1,5,10-20,30-40:2")
        ->required()
        ->check(kFrameList);
    farm->add_option("-o,--output", a->output,
                     "The frames to write, .png or .exr, on a folder every node sees; a run of # "
                     "is the frame number (shot_####.png), else _0001 is added")
        ->required();
    farm->add_flag("--wait", a->wait,
                   "Follow the job to its end: a line per frame and a summary; interrupting "
                   "cancels the job");
    // The lower bounds here and on --cpus-per-task uphold the "at least 1" that FarmRequest asks
    // for.
    farm->add_option("--chunk", a->chunk, "Frames per task (default: 1)")
        ->check(CLI::Range(1, 100000));
    farm->add_option("--cpus-per-task", a->cpusPerTask,
                     "CPUs per task, also the render's threads (default: 2)")
        ->check(CLI::Range(1, 256));
    farm->add_option("--partition", a->partition, "The Slurm partition (default: the cluster's)");
    farm->add_option("--mem", a->memory, "Memory per task, as sbatch takes it (4G)");
    farm->add_option("--time", a->timeLimit, "Time limit per task, as sbatch takes it (30:00)");
    // An option bound to a vector would otherwise take the words that follow it as well, the scene
    // among them. This way each --sbatch takes one value, and the "=" form lets that value begin
    // with dashes.
    farm->add_option("--sbatch", a->sbatch,
                     "A further sbatch argument, repeatable (--sbatch=--exclusive)")
        ->allow_extra_args(false);
    farm->add_flag("--skip-existing", a->skipExisting,
                   "Submit only the frames whose file is missing (files appear only when whole)");
    farm->add_option("--size", a->size, "Image size WIDTHxHEIGHT (default: the camera's)")
        ->check(kImageSize);
    farm->add_option("--samples", a->samples, "Antialiasing passes (default: the camera's)")
        ->check(CLI::Range(1, 256));
    farm->add_flag("--float", a->floatExr, "EXR colour as 32-bit float instead of half");
    farm->add_flag("--alpha", a->alpha,
                   "PNG with an alpha channel (RGBA, the coverage); EXR always holds alpha");
    farm->add_option("--content", a->content,
                     "The content directory (default: the scene's folder and its parent)")
        ->option_text("DIR");
    farm->add_option("--farm-folder", a->folder,
                     "Where the job's script, logs and results go (default: "
                     "FRAMES/varnix-farm/SCENE-TIME-PID)")
        ->option_text("DIR");
    farm->callback([a, &modulePath] {
        int code = 0;
        // A non-zero result from runCommand means run did not finish normally, so its code is
        // replaced by 1. The exceptions that end the parse are thrown outside runCommand, so that
        // it cannot take them for a failure of the command.
        if (runCommand([&] { code = run(*a, modulePath); }) != 0) code = 1;
        if (code != 0) throw CLI::RuntimeError(code);
        throw CLI::Success();
    });
}

} // namespace cli
