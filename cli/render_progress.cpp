#include "cli/render_progress.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cli {

namespace {

// Plain progress lines come at each pass and otherwise no more often than this, so that a long
// frame shows it is alive without filling the farm's log.
constexpr double kLineInterval = 5.0;
// The terminal bar is redrawn no more often than this.
constexpr double kBarInterval = 0.1;

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The time left for the frame from the share done so far; negative while too little is done to
// say.
double remainingSeconds(double fraction, double elapsed) {
    if (fraction < 0.005 || elapsed <= 0.0) return -1.0;
    return elapsed * (1.0 - fraction) / fraction;
}

std::string remainingText(double remaining) {
    return remaining < 0.0 ? std::string("?") : readableSeconds(remaining);
}

} // namespace

std::string readableSeconds(double seconds) {
    char text[48];
    if (seconds < 60.0) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else if (seconds < 3600.0) {
        const long s = std::lround(seconds);
        std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    } else {
        const long m = std::lround(seconds / 60.0);
        std::snprintf(text, sizeof text, "%ld h %02ld min", m / 60, m % 60);
    }
    return text;
}

void RenderProgress::frameEvent(const refhost::render::FrameEvent& e) {
    using refhost::render::FrameEvent;
    switch (e.kind) {
    case FrameEvent::Started:
        frame_ = e.frame;
        frameStart_ = lastLine_ = lastDraw_ = Clock::now();
        lastPass_ = -1;
        if (style_ == Style::Lines)
            std::fprintf(out_, "frame %d (%d of %d) started\n", e.frame, e.index + 1, e.count);
        break;
    case FrameEvent::Saved: {
        finish();
        const double raysPerSecond =
            e.seconds > 0.0 ? static_cast<double>(e.rays) / e.seconds : 0.0;
        if (style_ == Style::Lines)
            std::fprintf(out_, "saved %s (%s, %.1f M rays/s)\n", e.output.string().c_str(),
                         readableSeconds(e.seconds).c_str(), raysPerSecond / 1e6);
        break;
    }
    case FrameEvent::Skipped:
        finish();
        std::fprintf(out_, "skipped %s (exists)\n", e.output.string().c_str());
        break;
    }
    std::fflush(out_);
}

void RenderProgress::progress(int frameIndex, int frameCount,
                              const refhost::render::FrameProgress& p) {
    const double fraction = std::clamp(p.fraction(), 0.0, 1.0);
    const double elapsed = since(frameStart_);
    if (style_ == Style::Bar) {
        const bool stageEnd = p.rows == p.height;
        if (!stageEnd && since(lastDraw_) < kBarInterval && barDrawn_) return;
        lastDraw_ = Clock::now();
        drawBar(frameIndex, frameCount, p, elapsed);
        return;
    }
    // A line at the start of every pass, and between them at most every kLineInterval.
    const bool passStart = p.pass != lastPass_;
    if (!passStart && since(lastLine_) < kLineInterval) return;
    lastPass_ = p.pass;
    lastLine_ = Clock::now();
    std::fprintf(out_, "frame %d pass %d/%d %.0f%% elapsed %s remaining %s\n", frame_, p.pass + 1,
                 p.passes, fraction * 100.0, readableSeconds(elapsed).c_str(),
                 remainingText(remainingSeconds(fraction, elapsed)).c_str());
    std::fflush(out_);
}

void RenderProgress::drawBar(int frameIndex, int frameCount,
                             const refhost::render::FrameProgress& p, double elapsed) {
    const double fraction = std::clamp(p.fraction(), 0.0, 1.0);
    const int width = 30, filled = static_cast<int>(fraction * width);
    // The stage shows what the time goes into: the host's own render, or the module's pixel
    // filter, which is most of each pass when instances are rendered that way.
    const char* stage = p.stages > 1 && p.stage == 1 ? "filter" : "render";
    std::fprintf(out_, "\r[%s%s] %3.0f%%  frame %d/%d  pass %d/%d %s  elapsed %s  remaining %s   ",
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), ' ').c_str(),
                 fraction * 100.0, frameIndex + 1, frameCount, p.pass + 1, p.passes, stage,
                 readableSeconds(elapsed).c_str(),
                 remainingText(remainingSeconds(fraction, elapsed)).c_str());
    std::fflush(out_);
    barDrawn_ = true;
}

void RenderProgress::finish() {
    if (!barDrawn_) return;
    std::fprintf(out_, "\n");
    std::fflush(out_);
    barDrawn_ = false;
}

} // namespace cli
