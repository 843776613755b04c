// What the renderer knows of the handler objects that feed it, as two small interfaces: the
// instancers hand it render objects every frame, the tint shaders colour instance hits. Declared
// here, below the handler objects, so that the renderer calls them without depending on them.
#pragma once

#include "framework/host/lwtypes.h"
#include "spatial/intersectable.h"

#include <memory>
#include <vector>

namespace varnix {

// A list of render objects, owned by the list (and so by whoever owns the list).
using IntersectableList = std::vector<std::unique_ptr<Intersectable>>;

// An instancer item as the render set-up sees it.
class InstanceSource {
public:
    // Appends this source's render objects for the host's current time to the three lists: opaque,
    // refractive and see-through geometry. Called under renderMutex while the sets are built;
    // failures throw PluginException, possibly after some objects were appended (the caller
    // drops those).
    virtual void getNodes(IntersectableList& opaque, IntersectableList& refractive,
                          IntersectableList& seeThrough) = 0;

protected:
    ~InstanceSource() = default;
};

// A tint shader as shading sees it. Read from render threads without a lock: nothing changes a
// tint while the host renders.
class SurfaceTint {
public:
    // The host surface the shader sits on.
    virtual LWSurfaceID tintedSurface() const = 0;
    // Multiplies `colour` (linear RGB) component-wise by the tint for an instance's random value
    // `random` in [0, 1).
    virtual void tintInstance(double colour[3], double random) const = 0;

protected:
    ~SurfaceTint() = default;
};

} // namespace varnix
