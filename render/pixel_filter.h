// The renderer's pixel filter handler: renders the camera's view of the instances pixel by pixel
// after the host rendered its own geometry.
// The pass index (one newTime per antialiasing pass) picks each pass's lens position for depth of
// field.
#pragma once

#include "framework/lwp_plugin.h"

namespace varnix {

class PixelFilter : public LWPPixelFilter {
public:
    explicit PixelFilter(void* context) : LWPPixelFilter(context) {}

    const char* name() const override { return "Varnix"; }
    // Pass index -1. Returns null.
    LWError init(int mode) override;
    // Pass index -1.
    void cleanup() override;
    // Advances the pass index, wrapping to 0 at the scene's maximum samples per pixel.
    LWError newTime(LWFrame frame, LWTime time) override;
    // No buffer bits; the two top bits of the host's pixel filter flags.
    unsigned int flags() override { return 0xC0000000u; }
    // One pixel of the current pass (pixel_evaluation.h). Called concurrently from render threads.
    void evaluate(const LWPixelAccess* access) override;

    // Index of the current antialiasing pass; -1 after init and cleanup.
    int passIndex() const { return passIndex_; }

private:
    int passIndex_ = -1;
};

} // namespace varnix
