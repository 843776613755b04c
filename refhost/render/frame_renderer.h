// The host's frame loop around the module's handlers. Per frame: init; for each antialiasing
// pass, newTime (at the pass's time) to every custom object, volumetric, pixel filter and shader
// instance, the host's own render of the pass (colour, alpha and depth, with the volumetric
// handlers on every ray segment), then the pixel filters for every pixel of the pass; the passes
// are averaged (depth: the nearest); cleanup after the frame.
//
// Render threads: rows are handed out to `threads` workers; every pixel depends only on its own
// rays, so the image is the same for any thread count. Evaluate calls reach the module from all
// workers at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "refhost/render/frame_image.h"
#include "refhost/render/ray_counts.h"
#include "refhost/render/surface_shaders.h"
#include "refhost/session/host_session.h"

namespace refhost::render {

struct FrameSettings {
    int width = 0, height = 0; // 0: the camera's frame size
    int passes = 0;            // antialiasing passes; 0: the camera's
    int threads = 1;           // >= 1
    RayLog* rayLog = nullptr;  // when set, every host ray is logged (benchmarks; slows the render)
};

// Progress: passes done, and within the current pass its stage (the host's own render of its
// geometry, then the module's pixel filters when there are any) and the rows done in that stage.
struct FrameProgress {
    int pass = 0, passes = 1;
    int stage = 0, stages = 1; // stage 1 of 2: the pixel filters
    int rows = 0, height = 1;

    // The share of the frame done, 0 to 1, counting every stage of every pass as equal work.
    double fraction() const {
        return (pass + (stage + static_cast<double>(rows) / height) / stages) / passes;
    }
};
using ProgressCallback = std::function<void(const FrameProgress&)>;

struct FrameStats {
    std::uint64_t rays = 0; // host rays traced (camera, shadow, secondary)
    RayCounts byKind;       // the same, by kind
};

class FrameRenderer {
public:
    // Attaches the surfaces' shader instances. The session's instances must be attached.
    explicit FrameRenderer(HostSession& session, FrameSettings settings);
    ~FrameRenderer();

    // Renders `frame`; throws SessionError (no camera, a handler's newTime failed).
    FrameImage render(int frame, const ProgressCallback& progress = {});
    const FrameStats& stats() const { return stats_; }

private:
    HostSession& session_;
    FrameSettings settings_;
    SurfaceShaders shaders_;
    FrameStats stats_;
};

} // namespace refhost::render
