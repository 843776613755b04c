#include "refhost/loader/module_library.h"

#include <cstdio>
#include <utility>

#include "refhost/loader/loaded_module.h"
#include "refhost/loader/loader_error.h"
#include "refhost/loader/shared_library.h"

namespace refhost {

namespace {

std::string hex(unsigned int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

std::string activationResultText(int result) {
    switch (result) {
    case AFUNC_BADVERSION:
        return "the version is not supported (AFUNC_BADVERSION)";
    case AFUNC_BADGLOBAL:
        return "a global service is missing (AFUNC_BADGLOBAL)";
    case AFUNC_BADLOCAL:
        return "the local record was refused (AFUNC_BADLOCAL)";
    case AFUNC_BADAPP:
        return "the application is not supported (AFUNC_BADAPP)";
    default:
        return "result " + std::to_string(result);
    }
}

std::string serverLabel(std::string_view className, std::string_view name) {
    return std::string(className) + " \"" + std::string(name) + "\"";
}

} // namespace

namespace detail {

LoadedModule::~LoadedModule() {
    if (started && descriptor != nullptr && descriptor->shutdown != nullptr)
        descriptor->shutdown(serverData);
    os::closeSharedLibrary(library);
}

} // namespace detail

ModuleLibrary::ModuleLibrary(const std::string& path)
    : module_(std::make_shared<detail::LoadedModule>()) {
    detail::LoadedModule& m = *module_;
    m.path = path;

    // Open and find the descriptor.
    std::string reason;
    m.library = os::openSharedLibrary(path, reason);
    if (m.library == nullptr) throw LoaderError(path + ": cannot open the module: " + reason);
    m.descriptor = static_cast<const ModuleDescriptor*>(os::findSymbol(m.library, "_mod_descrip"));
    if (m.descriptor == nullptr)
        throw LoaderError(path + ": not a plug-in module: it exports no _mod_descrip");

    start();
}

ModuleLibrary ModuleLibrary::inProcess(const ModuleDescriptor* descriptor, std::string label) {
    ModuleLibrary lib;
    lib.module_ = std::make_shared<detail::LoadedModule>();
    lib.module_->path = std::move(label);
    if (descriptor == nullptr)
        throw LoaderError(lib.module_->path + ": not a plug-in module: it has no descriptor");
    lib.module_->descriptor = descriptor;
    lib.start();
    return lib;
}

void ModuleLibrary::start() {
    detail::LoadedModule& m = *module_;
    const std::string& path = m.path;

    // Check the words before calling anything of the module.
    const ModuleDescriptor& d = *m.descriptor;
    if (d.sysSync != MOD_SYSSYNC)
        throw LoaderError(path + ": bad module descriptor: sync word " + hex(d.sysSync) +
                          ", expected " + hex(MOD_SYSSYNC));
    if (d.sysVersion != MOD_SYSVER)
        throw LoaderError(path + ": module descriptor version " + std::to_string(d.sysVersion) +
                          " is not supported, expected " + std::to_string(MOD_SYSVER));
    if (d.sysMachine != MOD_MACHINE)
        throw LoaderError(path + ": module built for machine " + hex(d.sysMachine) + ", expected " +
                          hex(MOD_MACHINE));
    if (d.startup == nullptr) throw LoaderError(path + ": the module has no startup function");

    // Start it; from here on shutdown runs when the module is released.
    m.serverData = d.startup();
    if (m.serverData == nullptr) throw LoaderError(path + ": the module's startup failed");
    m.started = true;

    // Walk the server table, bounded: a table without its end record must not be read forever.
    if (d.serverDefs == nullptr) throw LoaderError(path + ": the module has no server table");
    for (int i = 0;; ++i) {
        if (i == kMaxServerRecords)
            throw LoaderError(path + ": the server table has no end record within " +
                              std::to_string(kMaxServerRecords) + " records");
        const ServerRecord& r = d.serverDefs[i];
        bool empty = r.className == nullptr && r.name == nullptr && r.activate == nullptr &&
                     r.tagInfo == nullptr;
        if (empty) break;
        if (r.className == nullptr || r.name == nullptr || r.activate == nullptr)
            throw LoaderError(path + ": server record " + std::to_string(i) +
                              " is incomplete (it lacks its " +
                              (r.className == nullptr ? "class"
                               : r.name == nullptr    ? "name"
                                                      : "activation") +
                              ")");
        servers_.push_back(ServerInfo{r.className, r.name, i});
    }
}

ModuleLibrary::ModuleLibrary(ModuleLibrary&&) noexcept = default;
ModuleLibrary& ModuleLibrary::operator=(ModuleLibrary&&) noexcept = default;
ModuleLibrary::~ModuleLibrary() = default;

const std::string& ModuleLibrary::path() const {
    return module_->path;
}

void* ModuleLibrary::serverData() const {
    return module_->serverData;
}

const ServerInfo* ModuleLibrary::findServer(std::string_view className,
                                            std::string_view name) const {
    for (const ServerInfo& s : servers_)
        if (s.className == className && s.name == name) return &s;
    return nullptr;
}

const ServerRecord& ModuleLibrary::record(std::string_view className, std::string_view name) const {
    const ServerInfo* info = findServer(className, name);
    if (info == nullptr)
        throw LoaderError(path() + ": the module offers no server " + serverLabel(className, name));
    return module_->descriptor->serverDefs[info->index];
}

void ModuleLibrary::checkResult(int result, std::string_view className, std::string_view name,
                                int version) const {
    if (result != AFUNC_OK)
        throw LoaderError(path() + ": activating " + serverLabel(className, name) +
                          " with version " + std::to_string(version) +
                          " failed: " + activationResultText(result));
}

int ModuleLibrary::activateRaw(std::string_view className, std::string_view name, int version,
                               GlobalFunc* global, void* local) const {
    const ServerRecord& r = record(className, name);
    return r.activate(version, global, local, module_->serverData);
}

HandlerServer ModuleLibrary::activate(std::string_view className, std::string_view name,
                                      int version, GlobalFunc* global, ItemTable items) const {
    std::optional<HandlerKind> kind = handlerKindOf(className);
    if (!kind)
        throw LoaderError(path() + ": cannot activate " + serverLabel(className, name) +
                          " as a handler: its class is no handler class");
    const ServerRecord& r = record(className, name);

    auto tables = std::make_shared<detail::ServerTables>();
    tables->module = module_;
    tables->className = std::string(className);
    tables->name = std::string(name);
    tables->version = version;
    tables->kind = *kind;
    tables->hasItemTable = items == ItemTable::Give;
    tables->inst.priv = module_->serverData; // the module may replace it

    // The four handler records share one layout up to their differently typed evaluate.
    LWItemFuncs* item = tables->hasItemTable ? &tables->item : nullptr;
    int result = AFUNC_OK;
    switch (*kind) {
    case HandlerKind::CustomObject: {
        LWCustomObjHandler local{&tables->inst, item, &tables->rend, nullptr, nullptr};
        result = r.activate(version, global, &local, module_->serverData);
        tables->customEvaluate = local.evaluate;
        tables->flags = local.flags;
        break;
    }
    case HandlerKind::Volumetric: {
        LWVolumetricHandler local{&tables->inst, item, &tables->rend, nullptr, nullptr};
        result = r.activate(version, global, &local, module_->serverData);
        tables->volumeEvaluate = local.evaluate;
        tables->flags = local.flags;
        break;
    }
    case HandlerKind::PixelFilter: {
        LWPixelFilterHandler local{&tables->inst, item, &tables->rend, nullptr, nullptr};
        result = r.activate(version, global, &local, module_->serverData);
        tables->pixelEvaluate = local.evaluate;
        tables->flags = local.flags;
        break;
    }
    case HandlerKind::Shader: {
        LWShaderHandler local{&tables->inst, item, &tables->rend, nullptr, nullptr};
        result = r.activate(version, global, &local, module_->serverData);
        tables->shaderEvaluate = local.evaluate;
        tables->flags = local.flags;
        break;
    }
    }
    checkResult(result, className, name, version);
    if (tables->inst.create == nullptr || tables->inst.destroy == nullptr)
        throw LoaderError(path() + ": activating " + serverLabel(className, name) +
                          " left its create or destroy callback unset");
    return HandlerServer(std::move(tables));
}

LWInterface ModuleLibrary::activateInterface(std::string_view className, std::string_view name,
                                             int version, GlobalFunc* global,
                                             LWInstance instance) const {
    LWInterface local{instance, nullptr, nullptr, nullptr};
    checkResult(activateRaw(className, name, version, global, &local), className, name, version);
    return local;
}

} // namespace refhost
