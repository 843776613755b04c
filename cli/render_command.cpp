#include "cli/render_command.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/command_errors.h"
#include "cli/render_progress.h"
#include "cli/shared_options.h"
#include "refhost/render/frame_list.h"
#include "refhost/render/render_job.h"
#include "refhost/session/module_path.h"

namespace cli {

namespace {

struct RenderArguments {
    std::string scene = VARNIX_DEMO_SCENE;
    std::string output = "render.png";
    std::optional<int> frame;
    std::string frames;
    bool skipExisting = false;
    bool renderNode = false;
    int threads = 0;
    std::string size;
    int samples = 0;
    bool floatExr = false;
    bool alpha = false;
    bool quiet = false;
    std::string content;
};

bool parseInt(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string checkPattern(const std::string& text) {
    try {
        refhost::render::checkOutputPattern(text);
        return {};
    } catch (const refhost::render::FrameListError& e) {
        return "\"" + text + "\": " + e.what();
    }
}

void run(const RenderArguments& a, const std::string& modulePath) {
    refhost::render::RenderJob job;
    job.scene = a.scene;
    job.output = a.output;
    job.frame = a.frame;
    if (!a.frames.empty()) job.frames = refhost::render::parseFrameList(a.frames);
    job.skipExisting = a.skipExisting;
    job.frameSettings.threads =
        a.threads > 0 ? a.threads
                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    job.frameSettings.passes = a.samples;
    if (!a.size.empty()) {
        const std::size_t x = a.size.find_first_of("xX");
        parseInt(std::string_view(a.size).substr(0, x), job.frameSettings.width);
        parseInt(std::string_view(a.size).substr(x + 1), job.frameSettings.height);
    }
    job.floatExr = a.floatExr;
    job.pngAlpha = a.alpha;
    job.session.modulePath = refhost::resolveModulePath(modulePath, VARNIX_DEFAULT_MODULE);
    job.session.messageEcho = stderr;
    job.session.contentDirectory = a.content;
    if (a.renderNode) job.session.mode = refhost::HostMode::RenderNode;
    RenderProgress report(::isatty(STDERR_FILENO) ? RenderProgress::Style::Bar
                                                  : RenderProgress::Style::Lines,
                          stderr);
    if (!a.quiet) {
        job.progress = [&](int index, int count, const refhost::render::FrameProgress& p) {
            report.progress(index, count, p);
        };
        job.frameEvents = [&](const refhost::render::FrameEvent& e) { report.frameEvent(e); };
    }
    const refhost::render::RenderSummary s = refhost::render::runRenderJob(job);
    report.finish();
    const double raysPerSecond = s.seconds > 0.0 ? static_cast<double>(s.rays) / s.seconds : 0.0;
    if (s.frames > 0)
        std::fprintf(stderr,
                     "varnix: rendered %d frame%s (%dx%d, %d pass%s) in %.2f s, %.2f M rays/s\n",
                     s.frames, s.frames == 1 ? "" : "s", s.width, s.height, s.passes,
                     s.passes == 1 ? "" : "es", s.seconds, raysPerSecond / 1e6);
    if (s.skipped > 0)
        std::fprintf(stderr, "varnix: skipped %d frame%s whose file exists\n", s.skipped,
                     s.skipped == 1 ? "" : "s");
    for (const auto& path : s.written)
        std::cout << path.string() << "\n";
}

} // namespace

void addRenderCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<RenderArguments>();
    CLI::App* render = app.add_subcommand(
        "render", "Render a scene (default: the demo scene) to a PNG or EXR image");
    render->add_option("scene", a->scene, "The scene file (.lws; default: the demo scene)");
    render
        ->add_option("-o,--output", a->output,
                     "The image to write: .png or .exr (default: render.png); a run of # in "
                     "the name is the frame number (shot_####.png)")
        ->check(kOutputFileName)
        ->check(CLI::Validator(checkPattern, "FILE"));
    auto* frame =
        render->add_option("--frame", a->frame, "The frame to render (default: the scene's)");
    render
        ->add_option("--frames", a->frames,
                     "Frames and ranges such as 1,5,10-20,30-40:2: one numbered file per frame")
        ->check(kFrameList)
        ->excludes(frame);
    render->add_flag("--skip-existing", a->skipExisting,
                     "Leave a frame whose file exists as it is (files appear only when whole)");
    render->add_flag("--render-node", a->renderNode,
                     "Run the host as a render node: no panels, no interactive services");
    render->add_option("--threads", a->threads, "Render threads (default: every core)")
        ->check(CLI::Range(1, 256));
    render->add_option("--size", a->size, "Image size WIDTHxHEIGHT (default: the camera's)")
        ->check(kImageSize);
    render->add_option("--samples", a->samples, "Antialiasing passes (default: the camera's)")
        ->check(CLI::Range(1, 256));
    render->add_flag("--float", a->floatExr, "EXR colour as 32-bit float instead of half");
    render->add_flag("--alpha", a->alpha,
                     "PNG with an alpha channel (RGBA, the coverage); EXR always holds alpha");
    render->add_flag("-q,--quiet", a->quiet, "No progress bar");
    addContentOption(*render, a->content);
    render->callback([a, &modulePath] { runSubcommand([&] { run(*a, modulePath); }); });
}

} // namespace cli
