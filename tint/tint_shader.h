// The tint shader: multiplies surface colours by a colour picked from a user-edited gradient.
//
// In this build the shader joins and leaves tintShaderRegistry and reports flags 0; it has no
// gradient and saves nothing, so it tints nothing.
#pragma once

#include "framework/lwp_plugin.h"
#include "render/render_sources.h"

namespace varnix {

class TintShader : public LWPShader, public SurfaceTint {
public:
    // `context` is the host surface (LWSurfaceID) the shader sits on. Joins tintShaderRegistry.
    explicit TintShader(void* context);
    // Leaves tintShaderRegistry first.
    ~TintShader() override;

    const char* name() const override { return "Varnix"; }
    unsigned int flags() override { return 0; }
    // Leaves the colour unchanged in this build (no gradient).
    void evaluate(LWShaderAccess* access) override;

    LWSurfaceID tintedSurface() const override { return surface_; }
    // Leaves the colour unchanged in this build (no gradient).
    void tintInstance(double colour[3], double random) const override;

private:
    LWSurfaceID surface_;
};

} // namespace varnix
