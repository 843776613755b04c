// `varnix render` as calls: load a scene, attach the module's instances, render one frame or a
// range of frames and write each as an image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refhost/render/frame_list.h"
#include "refhost/render/frame_renderer.h"
#include "refhost/session/host_session.h"

namespace refhost::render {

// What happens to one frame of a job, in order: Started, then Saved (its file is in place) or
// Skipped (its file was there already and `skipExisting` was asked).
struct FrameEvent {
    enum Kind { Started, Saved, Skipped } kind = Started;
    int frame = 0;
    int index = 0, count = 1; // the frame's place in the job
    std::filesystem::path output;
    double seconds = 0.0;   // Saved: the frame's render and write
    std::uint64_t rays = 0; // Saved: host rays traced for the frame
};

struct RenderJob {
    std::filesystem::path scene;
    std::filesystem::path output; // .png or .exr; a `#` run is the frame number (frame_list.h)
    std::optional<int> frame;     // default: the scene's current frame
    std::vector<int> frames;      // when not empty: these frames, one numbered file each
    bool skipExisting = false;    // a frame whose file exists is not rendered again
    FrameSettings frameSettings;
    bool floatExr = false;
    bool pngAlpha = false; // PNG frames as RGBA
    SessionOptions session;
    // Progress of the whole job: the frame's place in the job and the frame's own progress.
    // Called from render threads, one call at a time.
    std::function<void(int frameIndex, int frameCount, const FrameProgress&)> progress;
    // Each frame's start and end, on the calling thread.
    std::function<void(const FrameEvent&)> frameEvents;
};

struct RenderSummary {
    int frames = 0; // rendered (skipped frames not counted)
    int skipped = 0;
    int width = 0, height = 0, passes = 0;
    double seconds = 0.0;
    std::uint64_t rays = 0;
    std::vector<std::filesystem::path> written;
};

// Checks the output (extension, existing writable folder, one run of `#` at most) before anything
// is loaded, renders and writes. With `skipExisting` and every frame's file in place, the scene
// is not even loaded. Throws FormatError or SessionError naming the file or place; nothing is left
// under an output name that was not completely written.
RenderSummary runRenderJob(const RenderJob& job);

} // namespace refhost::render
