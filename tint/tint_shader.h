// The tint shader: multiplies surface colours by a colour picked from a user-edited gradient.
//
// State of this first version: the class joins and leaves tintShaderRegistry and reports flags
// 0; the gradient, its "GRAD" chunk, evaluate (the tinting) and tintInstance are NOT written yet.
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
    // NOT WRITTEN YET: leaves the colour unchanged.
    void evaluate(LWShaderAccess* access) override;

    LWSurfaceID tintedSurface() const override { return surface_; }
    // NOT WRITTEN YET: leaves the colour unchanged.
    void tintInstance(double colour[3], double random) const override;

private:
    LWSurfaceID surface_;
};

} // namespace varnix
