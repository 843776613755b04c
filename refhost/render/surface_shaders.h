// The module's shader handlers on host surfaces: one instance per enabled shader block (SHDR) of
// a surface whose server the module offers, created with the surface as its context and loaded
// from the block's saved data through the binary load state. Owned here for a render.
#pragma once

#include <map>
#include <vector>

#include "refhost/loader/handler_server.h"
#include "refhost/scene/surface.h"
#include "refhost/session/host_session.h"

namespace refhost::render {

class SurfaceShaders {
public:
    SurfaceShaders() = default;
    // Attaches the shaders of every surface of every object mesh of the session's scene. Throws
    // SessionError naming the surface when a create or load fails.
    explicit SurfaceShaders(HostSession& session);

    // The shaders of `surface`, in block order; empty for none. Thread-safe.
    const std::vector<Instance*>& of(const Surface& surface) const;
    // Every instance, for newTime, init and cleanup.
    std::vector<Instance*> all();

private:
    std::vector<Instance> instances_;
    std::map<const Surface*, std::vector<Instance*>> bySurface_;
};

} // namespace refhost::render
