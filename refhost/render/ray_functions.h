// The host's four ray functions as plain C functions for the handlers' access records. They carry
// no user data, so they reach the pass's tracer through the calling render thread: a render
// thread binds its tracer (and the ray depth of the evaluation in progress) with a RayScope
// before it calls a handler.
#pragma once

#include "refhost/render/volume_handlers.h"

namespace refhost::render {

class SceneTracer;

// The four functions.
RayFunctions hostRayFunctions();

// Binds `tracer` and `depth` on this thread for its lifetime; scopes nest.
class RayScope {
public:
    RayScope(const SceneTracer* tracer, int depth);
    ~RayScope();
    RayScope(const RayScope&) = delete;
    RayScope& operator=(const RayScope&) = delete;

private:
    const SceneTracer* previousTracer_;
    int previousDepth_;
};

} // namespace refhost::render
