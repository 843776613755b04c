// The tint shader: multiplies surface colours by a colour picked from a user-edited gradient, so
// that copies of one object differ in colour. The host calls `evaluate` while it shades its own
// objects (the pick comes from the object's item number); the renderer calls `tintInstance` for
// an instance it shades itself (the pick is the instance's random value).
#pragma once

#include "framework/lwp_plugin.h"
#include "render/render_sources.h"
#include "tint/gradient_panel.h"
#include "tint/tint_gradient.h"

namespace varnix {

class TintShader : public LWPShader, public SurfaceTint {
public:
    // `context` is the host surface (LWSurfaceID) the shader sits on. Starts with the default
    // gradient, binds it as chunk "GRAD", then joins tintShaderRegistry (last, so that shading
    // never sees a half-built shader). Throws PluginException when the registry cannot be locked.
    explicit TintShader(void* context);
    // Leaves tintShaderRegistry first, then closes and destroys the gradient editor.
    ~TintShader() override;

    const char* name() const override { return "Varnix"; }
    unsigned int flags() override { return 0; }
    // Multiplies the access's colour by the gradient's colour at the pick of its object.
    // Concurrent calls only read the gradient.
    void evaluate(LWShaderAccess* access) override;

    LWSurfaceID tintedSurface() const override { return surface_; }
    void tintInstance(double colour[3], double random) const override;

    TintGradient& gradient() { return gradient_; }
    // The gradient editor, built at the first options call.
    TintPanel& panel() { return panel_; }
    const TintGradient& gradient() const { return gradient_; }

private:
    LWSurfaceID surface_;
    TintPanel panel_;
    TintGradient gradient_;
};

} // namespace varnix
