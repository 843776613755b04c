// `varnix render` as calls: load a scene, attach the module's instances, render one frame or a
// range of frames and write each as an image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refhost/render/frame_renderer.h"
#include "refhost/session/host_session.h"

namespace refhost::render {

struct FrameRange {
    int first = 1, last = 1, step = 1; // step >= 1, first <= last
};

struct RenderJob {
    std::filesystem::path scene;
    std::filesystem::path output;      // .png or .exr
    std::optional<int> frame;          // default: the scene's current frame
    std::optional<FrameRange> frames;  // one numbered file per frame: out_0001.png
    FrameSettings frameSettings;
    bool floatExr = false;
    bool pngAlpha = false; // PNG frames as RGBA
    SessionOptions session;
    // Progress of the whole job: the frame's place in the job and the frame's own progress.
    std::function<void(int frameIndex, int frameCount, const FrameProgress&)> progress;
};

struct RenderSummary {
    int frames = 0;
    int width = 0, height = 0, passes = 0;
    double seconds = 0.0;
    std::uint64_t rays = 0;
    std::vector<std::filesystem::path> written;
};

// The file frame `frame` of a range is written to: "out.png" -> "out_0001.png".
std::filesystem::path numberedOutput(const std::filesystem::path& output, int frame);

// Checks the output (extension, existing writable folder) before anything is loaded, renders and
// writes. Throws FormatError or SessionError naming the file or place; nothing is left under an
// output name that was not completely written.
RenderSummary runRenderJob(const RenderJob& job);

} // namespace refhost::render
