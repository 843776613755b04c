// Internal to the loader: a module that is open and started, and the callback tables of one
// activated handler server. Shared by the library, its servers and their instances, so the code
// stays mapped until the last of them is gone.
#pragma once

#include <memory>
#include <string>

#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"

namespace refhost {

enum class HandlerKind;

namespace detail {

struct LoadedModule {
    LoadedModule() = default;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    // Calls the module's shutdown with its server data (only if startup succeeded), then closes.
    ~LoadedModule();

    std::string path;
    void* library = nullptr; // null for a module linked into the process
    const ModuleDescriptor* descriptor = nullptr;
    void* serverData = nullptr;
    bool started = false;
};

// Filled by one activation; never changed afterwards, so instances on several threads may read it.
struct ServerTables {
    std::shared_ptr<LoadedModule> module;
    std::string className;
    std::string name;
    int version = 0;
    HandlerKind kind{};
    LWInstanceFuncs inst{};
    LWItemFuncs item{};
    bool hasItemTable = true; // false when the activation was given a null item table
    LWRenderFuncs rend{};
    void (*customEvaluate)(LWInstance, const struct st_LWCustomObjAccess*) = nullptr;
    double (*volumeEvaluate)(LWInstance, struct st_LWVolumeAccess*) = nullptr;
    void (*pixelEvaluate)(LWInstance, const struct st_LWPixelAccess*) = nullptr;
    void (*shaderEvaluate)(LWInstance, struct st_LWShaderAccess*) = nullptr;
    unsigned int (*flags)(LWInstance) = nullptr;

    // `CustomObjHandler "Varnix"` for messages.
    std::string label() const { return className + " \"" + name + "\""; }
};

} // namespace detail
} // namespace refhost
