#include "refhost/render/render_job.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "refhost/formats/format_error.h"
#include "refhost/render/image_output.h"

namespace refhost::render {

namespace {

void checkOutputFolder(const std::filesystem::path& output) {
    imageKindOf(output);
    std::filesystem::path folder = output.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        throw FormatError(output.string(), "", "the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK) != 0)
        throw FormatError(output.string(), "", "the folder " + folder.string() + " is not writable");
}

} // namespace

std::filesystem::path numberedOutput(const std::filesystem::path& output, int frame) {
    char number[16];
    std::snprintf(number, sizeof number, "_%04d", frame);
    std::filesystem::path p = output;
    p.replace_filename(output.stem().string() + number + output.extension().string());
    return p;
}

RenderSummary runRenderJob(const RenderJob& job) {
    checkOutputFolder(job.output);
    const auto start = std::chrono::steady_clock::now();
    HostSession session(loadScene(job.scene, job.session), job.scene.string(), job.session);
    session.attachInstances();

    std::vector<int> frames;
    if (job.frames)
        for (int f = job.frames->first; f <= job.frames->last; f += job.frames->step)
            frames.push_back(f);
    else
        frames.push_back(job.frame.value_or(session.scene().currentFrame));

    FrameRenderer renderer(session, job.frameSettings);
    RenderSummary summary;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto progress = [&](const FrameProgress& p) {
            if (job.progress)
                job.progress(static_cast<int>(i), static_cast<int>(frames.size()), p);
            summary.passes = p.passes;
        };
        const FrameImage image = renderer.render(frames[i], progress);
        const std::filesystem::path out =
            job.frames ? numberedOutput(job.output, frames[i]) : job.output;
        writeImage(out, image, {job.floatExr, job.pngAlpha});
        summary.written.push_back(out);
        summary.width = image.width;
        summary.height = image.height;
    }
    summary.frames = static_cast<int>(frames.size());
    summary.rays = renderer.stats().rays;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

} // namespace refhost::render
