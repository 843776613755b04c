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
#include "cli/shared_options.h"
#include "refhost/formats/lws_statements.h"
#include "refhost/render/render_job.h"
#include "refhost/session/module_path.h"

namespace cli {

namespace {

struct RenderArguments {
    std::string scene = VARNIX_DEMO_SCENE;
    std::string output = "render.png";
    std::optional<int> frame;
    std::string frames;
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

// "A-B" or "A-B:STEP" with A <= B and STEP >= 1.
std::optional<refhost::render::FrameRange> parseFrames(const std::string& text) {
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return std::nullopt;
    const std::size_t colon = text.find(':', dash);
    refhost::render::FrameRange r;
    if (!parseInt(std::string_view(text).substr(0, dash), r.first) ||
        !parseInt(std::string_view(text).substr(dash + 1, colon == std::string::npos
                                                              ? std::string::npos
                                                              : colon - dash - 1),
                  r.last) ||
        (colon != std::string::npos &&
         !parseInt(std::string_view(text).substr(colon + 1), r.step)))
        return std::nullopt;
    if (r.last < r.first || r.step < 1) return std::nullopt;
    return r;
}

std::string checkFrames(const std::string& text) {
    return parseFrames(text) ? std::string{}
                             : "expected FIRST-LAST or FIRST-LAST:STEP, got \"" + text + "\"";
}

std::string checkSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string::npos || !parseInt(std::string_view(text).substr(0, x), w) ||
        !parseInt(std::string_view(text).substr(x + 1), h) || w < 1 || h < 1 ||
        w > refhost::lws::kMaxFrameSide || h > refhost::lws::kMaxFrameSide ||
        static_cast<long long>(w) * h > refhost::lws::kMaxFramePixels)
        return "expected WIDTHxHEIGHT with sides from 1 to " +
               std::to_string(refhost::lws::kMaxFrameSide) + " and at most " +
               std::to_string(refhost::lws::kMaxFramePixels) + " pixels, got \"" + text + "\"";
    return {};
}

void drawProgress(int frameIndex, int frameCount, const refhost::render::FrameProgress& p) {
    const int every = std::max(1, p.height / 64); // about 64 redraws a pass
    if (p.rows % every != 0 && p.rows != p.height) return;
    const double done = (p.pass + static_cast<double>(p.rows) / p.height) / p.passes;
    const int width = 30, filled = static_cast<int>(done * width);
    std::fprintf(stderr, "\r[%s%s] frame %d/%d  pass %d/%d  rows %d/%d ",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), ' ').c_str(),
                 frameIndex + 1, frameCount, p.pass + 1, p.passes, p.rows, p.height);
    std::fflush(stderr);
}

void run(const RenderArguments& a, const std::string& modulePath) {
    refhost::render::RenderJob job;
    job.scene = a.scene;
    job.output = a.output;
    job.frame = a.frame;
    if (!a.frames.empty()) job.frames = parseFrames(a.frames);
    job.frameSettings.threads =
        a.threads > 0 ? a.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
    const bool bar = !a.quiet && ::isatty(STDERR_FILENO);
    if (bar) job.progress = drawProgress;
    const refhost::render::RenderSummary s = refhost::render::runRenderJob(job);
    if (bar) std::fprintf(stderr, "\n");
    const double raysPerSecond = s.seconds > 0.0 ? static_cast<double>(s.rays) / s.seconds : 0.0;
    std::fprintf(stderr, "varnix: rendered %d frame%s (%dx%d, %d pass%s) in %.2f s, %.2f M rays/s\n",
                 s.frames, s.frames == 1 ? "" : "s", s.width, s.height, s.passes,
                 s.passes == 1 ? "" : "es", s.seconds, raysPerSecond / 1e6);
    for (const auto& path : s.written)
        std::cout << path.string() << "\n";
}

} // namespace

void addRenderCommand(CLI::App& app, const std::string& modulePath) {
    auto a = std::make_shared<RenderArguments>();
    CLI::App* render = app.add_subcommand(
        "render", "Render a scene (default: the demo scene) to a PNG or EXR image");
    render->add_option("scene", a->scene, "The scene file (.lws; default: the demo scene)");
    render->add_option("-o,--output", a->output, "The image to write: .png or .exr (default: render.png)")
        ->check(kOutputFileName);
    auto* frame = render->add_option("--frame", a->frame, "The frame to render (default: the scene's)");
    render->add_option("--frames", a->frames, "A range FIRST-LAST[:STEP]: one numbered file per frame")
        ->check(checkFrames, "FIRST-LAST[:STEP]")
        ->excludes(frame);
    render->add_option("--threads", a->threads, "Render threads (default: every core)")
        ->check(CLI::Range(1, 256));
    render->add_option("--size", a->size, "Image size WIDTHxHEIGHT (default: the camera's)")
        ->check(checkSize, "WIDTHxHEIGHT");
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
