#include "refhost/render/ray_functions.h"

#include "refhost/render/scene_tracer.h"

namespace refhost::render {

namespace {

thread_local const SceneTracer* tlsTracer = nullptr;
thread_local int tlsDepth = 0;

Vec3 vec(const LWDVector v) { return {v[0], v[1], v[2]}; }
void put(LWDVector out, Vec3 v) {
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

int illuminate(LWItemID light, const LWDVector position, LWDVector direction, LWDVector color) {
    Vec3 d, c;
    const int lit = tlsTracer && position ? tlsTracer->illuminate(light, vec(position), d, c) : 0;
    put(direction, d);
    put(color, c);
    return lit;
}

double rayTrace(const LWDVector position, const LWDVector direction, LWDVector color) {
    Vec3 c;
    const double d = tlsTracer && position && direction
                         ? tlsTracer->rayTrace(vec(position), vec(direction), c, tlsDepth)
                         : -1.0;
    put(color, c);
    return d;
}

double rayCast(const LWDVector position, const LWDVector direction) {
    return tlsTracer && position && direction ? tlsTracer->rayCast(vec(position), vec(direction))
                                              : -1.0;
}

double rayShade(const LWDVector position, const LWDVector direction,
                struct st_LWShaderAccess* access) {
    return tlsTracer && position && direction
               ? tlsTracer->rayShade(vec(position), vec(direction), access, tlsDepth)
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
