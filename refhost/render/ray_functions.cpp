#include "refhost/render/ray_functions.h"

#include "refhost/render/scene_tracer.h"
#include "refhost/shading/shading_math.h"

namespace refhost::render {

namespace {

thread_local const SceneTracer* tlsTracer = nullptr;
thread_local int tlsDepth = 0;

using shading::store;

int illuminate(LWItemID light, const LWDVector position, LWDVector direction, LWDVector color) {
    Vec3 d, c;
    const int lit = tlsTracer && position ? tlsTracer->illuminate(light, varnix::fromArray(position), d, c) : 0;
    store(d, direction);
    store(c, color);
    return lit;
}

double rayTrace(const LWDVector position, const LWDVector direction, LWDVector color) {
    Vec3 c;
    const double d = tlsTracer && position && direction
                         ? tlsTracer->rayTrace(varnix::fromArray(position), varnix::fromArray(direction), c, tlsDepth)
                         : -1.0;
    store(c, color);
    return d;
}

double rayCast(const LWDVector position, const LWDVector direction) {
    return tlsTracer && position && direction ? tlsTracer->rayCast(varnix::fromArray(position), varnix::fromArray(direction))
                                              : -1.0;
}

double rayShade(const LWDVector position, const LWDVector direction,
                struct st_LWShaderAccess* access) {
    return tlsTracer && position && direction
               ? tlsTracer->rayShade(varnix::fromArray(position), varnix::fromArray(direction), access, tlsDepth)
               : -1.0;
}

} // namespace

RayFunctions hostRayFunctions() {
    return {illuminate, rayTrace, rayCast, rayShade};
}

RayScope::RayScope(const SceneTracer* tracer, int depth)
    : previousTracer_(tlsTracer), previousDepth_(tlsDepth) {
    tlsTracer = tracer;
    tlsDepth = depth;
}

RayScope::~RayScope() {
    tlsTracer = previousTracer_;
    tlsDepth = previousDepth_;
}

} // namespace refhost::render
