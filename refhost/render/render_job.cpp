#include "refhost/render/render_job.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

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
        throw FormatError(output.string(), "",
                          "the folder " + folder.string() + " is not writable");
}

} // namespace

RenderSummary runRenderJob(const RenderJob& job) {
    checkOutputFolder(job.output);
    try {
        checkOutputPattern(job.output);
    } catch (const FrameListError& e) {
        throw FormatError(job.output.string(), "", e.what());
    }
    const auto start = std::chrono::steady_clock::now();
    auto secondsSince = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    const bool numbered = !job.frames.empty();
    RenderSummary summary;

    // A frame whose file is in place is done: a file only appears under its final name once it
    // is whole. When every frame is done the scene is not even loaded.
    auto done = [&](const std::filesystem::path& out) {
        std::error_code ec;
        return job.skipExisting && std::filesystem::is_regular_file(out, ec);
    };
    std::vector<int> frames = job.frames;
    if (numbered && std::all_of(frames.begin(), frames.end(),
                                [&](int f) { return done(frameOutput(job.output, f, true)); })) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (job.frameEvents)
                job.frameEvents({FrameEvent::Skipped, frames[i], static_cast<int>(i),
                                 static_cast<int>(frames.size()),
                                 frameOutput(job.output, frames[i], true)});
        summary.skipped = static_cast<int>(frames.size());
        summary.seconds = secondsSince(start);
        return summary;
    }

    HostSession session(loadScene(job.scene, job.session), job.scene.string(), job.session);
    session.attachInstances();
    if (!numbered) frames.push_back(job.frame.value_or(session.scene().currentFrame));

    FrameRenderer renderer(session, job.frameSettings);
    const int count = static_cast<int>(frames.size());
    for (int index = 0; index < count; ++index) {
        const int f = frames[static_cast<std::size_t>(index)];
        const std::filesystem::path out = frameOutput(job.output, f, numbered);
        if (done(out)) {
            if (job.frameEvents) job.frameEvents({FrameEvent::Skipped, f, index, count, out});
            ++summary.skipped;
            continue;
        }
        const auto frameStart = std::chrono::steady_clock::now();
        const std::uint64_t raysBefore = renderer.stats().rays;
        if (job.frameEvents) job.frameEvents({FrameEvent::Started, f, index, count, out});
        auto progress = [&](const FrameProgress& p) {
            if (job.progress) job.progress(index, count, p);
            summary.passes = p.passes;
        };
        const FrameImage image = renderer.render(f, progress);
        writeImage(out, image, {job.floatExr, job.pngAlpha});
        summary.written.push_back(out);
        summary.width = image.width;
        summary.height = image.height;
        ++summary.frames;
        if (job.frameEvents)
            job.frameEvents({FrameEvent::Saved, f, index, count, out, secondsSince(frameStart),
                             renderer.stats().rays - raysBefore});
    }
    summary.rays = renderer.stats().rays;
    summary.seconds = secondsSince(start);
    return summary;
}

} // namespace refhost::render
