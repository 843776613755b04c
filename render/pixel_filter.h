// The renderer's pixel filter handler: renders the camera's view of the instances pixel by pixel
// after the host rendered its own geometry.
// The pass index (one newTime per antialiasing pass) picks each pass's lens position for depth of
// field.
#pragma once

#include "framework/lwp_plugin.h"
#include "render/pixel_evaluation.h"

#include <optional>

namespace varnix {

class PixelFilter : public LWPPixelFilter {
public:
    explicit PixelFilter(void* context) : LWPPixelFilter(context) {}

    const char* name() const override { return "Varnix"; }
    // Pass index -1; forgets the pass's facts. Returns null.
    LWError init(int mode) override;
    // Pass index -1; forgets the pass's facts.
    void cleanup() override;
    // Advances the pass index, wrapping to 0 at the scene's maximum samples per pixel; reads the
    // pass's facts and camera for its evaluate calls.
    LWError newTime(LWFrame frame, LWTime time) override;
    // No buffer bits; the two top bits of the host's pixel filter flags.
    unsigned int flags() override { return 0xC0000000u; }
    // One pixel of the current pass (pixel_evaluation.h). Called concurrently from render threads.
    void evaluate(const LWPixelAccess* access) override;

    // Index of the current antialiasing pass; -1 after init and cleanup.
    int passIndex() const { return passIndex_; }

private:
    int passIndex_ = -1;
    // Read by newTime; absent before the first newTime and after init and cleanup, when each
    // evaluate call reads them itself.
    std::optional<PassFacts> pass_;
    PixelCamera camera_;
};

} // namespace varnix
