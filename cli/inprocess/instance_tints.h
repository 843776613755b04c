// The tint shaders of a session's surfaces, as the renderer applies them to instances: a surface
// that carries the module's tint shader gives every instance the gradient's colour at the
// instance's random value. Used where instances leave the renderer (export, bake) so that they
// keep the colour they render with.
#pragma once

#include <array>
#include <optional>

#include "refhost/render/surface_shaders.h"
#include "refhost/scene/surface.h"
#include "refhost/session/host_session.h"

namespace varnix {
class SurfaceTint;
}

namespace cli {

class InstanceTints {
public:
    // Creates and loads the shaders of every surface of the session's scene (the module's tint
    // shaders among them); they live as long as this object, which must go before the session.
    // Throws SessionError naming the surface when a shader fails to load.
    explicit InstanceTints(refhost::HostSession& session);

    // The tint shader that colours instances on `surface` (the first of the module's live tint
    // shaders sitting on it, as the renderer picks it), or null when none does.
    const varnix::SurfaceTint* tintOf(const refhost::Surface& surface) const;
    // The colour `tint` gives an instance of random value `random` (linear RGB, 0 .. 1): the
    // factor the renderer multiplies the surface colour by.
    static std::array<double, 3> colour(const varnix::SurfaceTint& tint, double random);

private:
    refhost::render::SurfaceShaders shaders_;
};

} // namespace cli
