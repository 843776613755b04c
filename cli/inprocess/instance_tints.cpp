#include "cli/inprocess/instance_tints.h"

#include "render/render_sources.h"
#include "render/render_state.h"

namespace cli {

namespace {

// The host's surface ID is the address of its surface record, as the reference host's surface
// functions hand it out.
LWSurfaceID surfaceId(const refhost::Surface& surface) {
    return reinterpret_cast<LWSurfaceID>(const_cast<refhost::Surface*>(&surface));
}

} // namespace

InstanceTints::InstanceTints(refhost::HostSession& session) : shaders_(session) {}

const varnix::SurfaceTint* InstanceTints::tintOf(const refhost::Surface& surface) const {
    for (const varnix::SurfaceTint* tint : varnix::tintShaderRegistry)
        if (tint->tintedSurface() == surfaceId(surface)) return tint;
    return nullptr;
}

std::array<double, 3> InstanceTints::colour(const varnix::SurfaceTint& tint, double random) {
    double c[3] = {1.0, 1.0, 1.0};
    tint.tintInstance(c, random);
    return {c[0], c[1], c[2]};
}

} // namespace cli
