// The texture handles of the surfaces a render shades, looked up once per frame time (the lookup
// locks and may load images) so that shading itself takes no lock.
#pragma once

#include <map>
#include <string>

#include "framework/host/lwtxtr.h"
#include "refhost/scene/surface.h"

namespace refhost::shading {

class SurfaceTextures {
public:
    // Looks up every textured channel of `surface` through the current host's texture service.
    // Set-up only: one thread.
    void add(const Surface& surface);
    // The texture of `channel` on `surface`, or null. Thread-safe after set-up.
    LWTextureID find(const Surface& surface, const std::string& channel) const;

private:
    std::map<std::pair<const Surface*, std::string>, LWTextureID> handles_;
};

} // namespace refhost::shading
