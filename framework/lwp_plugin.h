// The handler class family: one object per host instance of a handler server, one virtual
// operation per host callback. The framework's dispatchers (framework/lwp_dispatch.h) reach these
// operations inside the module's exception boundary; concrete handlers override what they need.
//
// The order of the virtual operations below is the order of the host's callbacks and is kept.
#pragma once

#include "framework/host/lwcustobj.h"
#include "framework/host/lwfilter.h"
#include "framework/host/lwio.h"
#include "framework/host/lwshader.h"
#include "framework/host/lwtypes.h"
#include "framework/host/lwvolume.h"
#include "framework/lwp_chunk_registry.h"

#include <cstddef>
#include <cstdint>

namespace varnix {

class LWPPlugin {
public:
    static constexpr std::size_t descriptionSize = 256;

    // `context` is what the host passed to create (the instancer's item ID for custom objects,
    // else null). Remembers the host's information message function for exception messages.
    explicit LWPPlugin(void* context);
    virtual ~LWPPlugin();
    LWPPlugin(const LWPPlugin&) = delete;
    LWPPlugin& operator=(const LWPPlugin&) = delete;

    // The server name; every concrete class returns "Varnix".
    virtual const char* name() const = 0;
    // Default: the registry's chunks. Error text or null.
    virtual LWError load(const LWLoadState* state);
    virtual LWError save(const LWSaveState* state);
    // `source` is an object of the same concrete class. Default: copies the registry's saved
    // chunks.
    virtual LWError copy(const LWPPlugin& source);
    // One line for the host; valid until the next call. Default: `name`.
    virtual const char* describe();
    // Start of a render pass (`mode`: LWINIT_*). Default: null.
    virtual LWError init(int mode);
    // End of a render pass. Default: nothing.
    virtual void cleanup();
    // A new frame or antialiasing pass. Default: null.
    virtual LWError newTime(LWFrame frame, LWTime time);
    // Items this object depends on, ended by LWITEM_NULL; owned by the object. Default: empty list.
    virtual const LWItemID* useItems();
    // Item renumbering: (old, new) pairs ended by an old ID of LWITEM_NULL. Default: nothing.
    virtual void changeID(const LWItemID* pairs);

    LWPChunkRegistry& chunks() { return registry_; }
    const LWPChunkRegistry& chunks() const { return registry_; }
    void* context() const { return context_; }

protected:
    char description_[descriptionSize] = {};
    LWPChunkRegistry registry_;
    void* context_;
};

class LWPCustomObject : public LWPPlugin {
public:
    using LWPPlugin::LWPPlugin;
    // LWCOF_* bits. Default: 0.
    virtual unsigned int flags();
    // Viewport drawing on the interface thread. Default: nothing.
    virtual void evaluate(const LWCustomObjAccess* access);
};

class LWPVolumetric : public LWPPlugin {
public:
    using LWPPlugin::LWPPlugin;
    // LWVOLF_* bits. Default: 0.
    virtual unsigned int flags();
    // Colour pass (LWVEF_COLOR set). Returns the distance up to which the volume was evaluated.
    // Called concurrently from render threads. Default: 0.0.
    virtual double evaluate(LWVolumeAccess* access);
    // Every other pass (shadow/opacity). Default: `evaluate`.
    virtual double evaluateOther(LWVolumeAccess* access);
};

class LWPPixelFilter : public LWPPlugin {
public:
    using LWPPlugin::LWPPlugin;
    // Buffer request bits (lwfilter.h). Default: 0.
    virtual unsigned int flags();
    // One pixel. Default: nothing.
    virtual void evaluate(const LWPixelAccess* access);
};

class LWPShader : public LWPPlugin {
public:
    // Object ID the host passes for its special (non-object) shading spot.
    static constexpr std::uintptr_t specialObjectId = 0x10007FFF;

    using LWPPlugin::LWPPlugin;
    // LWSHF_* bits. Default: 0.
    virtual unsigned int flags();
    // One surface spot; changes the access in place. Called concurrently. Default: nothing.
    virtual void evaluate(LWShaderAccess* access);
    // The spot of object ID 0x10007FFF. Default: `evaluate`.
    virtual void evaluateSpecial(LWShaderAccess* access);
    // Shadow rays (LWRT_SHADOW). Default: `evaluate`.
    virtual void evaluateShadow(LWShaderAccess* access);
};

} // namespace varnix
