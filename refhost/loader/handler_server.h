// An activated handler server of a loaded module, and the instances it creates: typed calls
// through the callback tables that the module's activation filled.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/host/lwhandler.h"
#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

namespace refhost {

namespace detail {
struct ServerTables;
}

// The handler classes the host drives; each has its own local record and evaluate signature.
enum class HandlerKind { CustomObject, Volumetric, PixelFilter, Shader };

// "CustomObjHandler" → CustomObject, …; nullopt for any other class (interfaces included).
std::optional<HandlerKind> handlerKindOf(std::string_view className);

class HandlerServer;

// One instance of a handler server, owned: destroyed through the module's destroy callback when
// this object goes (or at reset()). Move-only. Calls through a callback the module left unset do
// nothing and return the neutral result (null, 0). Calls on an empty Instance, and evaluates of
// the wrong handler kind, throw LoaderError. Evaluate calls may come from several threads at once
// (the module's contract); everything else belongs to one thread at a time.
class Instance {
public:
    Instance() = default;
    Instance(Instance&& other) noexcept;
    Instance& operator=(Instance&& other) noexcept;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    LWInstance get() const { return instance_; }
    explicit operator bool() const { return instance_ != nullptr; }
    HandlerKind kind() const;
    // `CustomObjHandler "Varnix"`, for messages.
    std::string serverLabel() const;

    // Destroys the instance now; the object becomes empty.
    void reset();

    // Persistence and identity.
    LWError copyFrom(const Instance& source); // source must come from the same server
    LWError load(const LWLoadState* state);
    LWError save(const LWSaveState* state);
    const char* describe() const; // the module's text (valid until its next call), or null

    // Items: the list ends with LWITEM_NULL and belongs to the instance; null when none.
    const LWItemID* useItems() const;
    // `pairs`: (old, new) one after the other, ended by an old ID of LWITEM_NULL.
    void changeID(const LWItemID* pairs);

    // Render pass.
    LWError init(int mode); // LWINIT_*
    void cleanup();
    LWError newTime(LWFrame frame, LWTime time);

    unsigned int flags() const;
    void evaluateCustomObject(const struct st_LWCustomObjAccess* access);
    double evaluateVolume(struct st_LWVolumeAccess* access);
    void evaluatePixel(const struct st_LWPixelAccess* access);
    void evaluateShader(struct st_LWShaderAccess* access);

private:
    friend class HandlerServer;
    Instance(std::shared_ptr<const detail::ServerTables> tables, LWInstance instance);
    const detail::ServerTables& tables(const char* operation) const;
    const detail::ServerTables& tablesOfKind(HandlerKind kind, const char* operation) const;

    std::shared_ptr<const detail::ServerTables> tables_;
    LWInstance instance_ = nullptr;
};

// A handler server after a successful activation: the tables it filled. Copies share them. The
// module stays loaded while any server or instance of it exists.
class HandlerServer {
public:
    explicit HandlerServer(std::shared_ptr<const detail::ServerTables> tables);

    HandlerKind kind() const;
    const std::string& className() const;
    const std::string& name() const;
    int version() const;

    // Creates an instance with the class's context (the item ID for custom objects, else null).
    // When the module's create returns null there is no instance and nothing is destroyed (a
    // module gives back what it took for a refused create itself); LoaderError carries the
    // module's error text and the server's name.
    Instance create(void* context = nullptr) const;

    // The raw tables, for hosts that drive the module directly. Valid while this server lives.
    const LWInstanceFuncs& instanceFuncs() const;
    const LWItemFuncs* itemFuncs() const; // null when the activation was given no item table
    const LWRenderFuncs& renderFuncs() const;

private:
    std::shared_ptr<const detail::ServerTables> tables_;
};

} // namespace refhost
