// How `varnix render` reports its progress on standard error: a bar redrawn in place on a
// terminal, or plain lines a farm's log can read (no carriage returns) when standard error is a
// file or a pipe.
//
// Plain lines, in order for each frame:
//   frame 12 (3 of 10) started
//   frame 12 pass 3/5 42% elapsed 3.1 s remaining 4.2 s    (at each pass, at most every 5 s
//   between) saved shots/sh010_0012.png (4.1 s, 2.3 M rays/s)
// and `skipped shots/sh010_0012.png (exists)` for a frame whose file was there already.
#pragma once

#include <chrono>
#include <cstdio>

#include "refhost/render/render_job.h"

namespace cli {

class RenderProgress {
public:
    enum class Style { Bar, Lines };

    // Writes to `out` (not owned; standard error in the tool).
    RenderProgress(Style style, std::FILE* out) : style_(style), out_(out) {}

    // For RenderJob::frameEvents and RenderJob::progress.
    void frameEvent(const refhost::render::FrameEvent& event);
    void progress(int frameIndex, int frameCount, const refhost::render::FrameProgress& p);

    // Ends a bar that is still drawn (before the summary line).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void drawBar(int frameIndex, int frameCount, const refhost::render::FrameProgress& p,
                 double elapsed);

    Style style_;
    std::FILE* out_;
    int frame_ = 0;
    Clock::time_point frameStart_ = Clock::now();
    Clock::time_point lastLine_ = Clock::now();
    Clock::time_point lastDraw_ = Clock::now();
    int lastPass_ = -1;
    bool barDrawn_ = false;
};

// "4.2 s", "3 min 12 s", "1 h 05 min": a duration as a person reads it.
std::string readableSeconds(double seconds);

} // namespace cli
