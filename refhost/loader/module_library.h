// The module loader: opens a plug-in module, checks its descriptor, starts it, lists its servers
// and activates them, as the host does.
//
//     ModuleLibrary lib(path);
//     for (const ServerInfo& s : lib.servers()) …
//     HandlerServer srv = lib.activate("CustomObjHandler", "Varnix", 5, globalFunc);
//     Instance inst = srv.create(context);
//
// A program that links the module's code itself starts it the same way from its descriptor:
//     ModuleLibrary lib = ModuleLibrary::inProcess(&descriptor, "(built in)");
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/host/lwtypes.h"
#include "refhost/loader/handler_server.h"

namespace refhost {

namespace detail {
struct LoadedModule;
}

// One record of the module's server table.
struct ServerInfo {
    std::string className; // "CustomObjHandler", "ShaderInterface", …
    std::string name;      // the server's own name, e.g. "Varnix"
    int index = 0;         // position in the table
};

// Whether an activation gets an item table (the host may withhold it).
enum class ItemTable { Give, Withhold };

// Owns the open module. Every failure throws LoaderError with a message that starts with the
// module's path. Move-only; the module's code stays mapped while any HandlerServer or Instance
// made from it lives, and its shutdown runs just before it is closed. Not thread-safe.
class ModuleLibrary {
public:
    // The host walks at most this many records looking for the all-null end record.
    static constexpr int kMaxServerRecords = 257;

    // Opens the library, reads `_mod_descrip`, checks the sync (0x04121994), version (3) and
    // machine (0x300) words, calls startup (a null result is a failure) and walks the server
    // table up to its all-null record. A record that is neither complete nor all null, or a table
    // without an end record within kMaxServerRecords, is an error.
    explicit ModuleLibrary(const std::string& path);
    // A module already linked into this process (a tool or test that carries the module's code
    // itself): the same checks, startup and table walk as for a file, with no library to open or
    // close. `label` stands for the path in messages and in path(). The descriptor (not owned)
    // must outlive the library and everything made from it; shutdown runs when the last of them
    // goes. A null descriptor is an error.
    static ModuleLibrary inProcess(const ModuleDescriptor* descriptor, std::string label);
    ModuleLibrary(ModuleLibrary&&) noexcept;
    ModuleLibrary& operator=(ModuleLibrary&&) noexcept;
    ~ModuleLibrary();

    const std::string& path() const;
    const std::vector<ServerInfo>& servers() const { return servers_; }
    // The first server with that class and name, or null.
    const ServerInfo* findServer(std::string_view className, std::string_view name) const;
    void* serverData() const; // what startup returned

    // Activates a handler server ("CustomObjHandler", "VolumetricHandler", "PixelFilterHandler",
    // "ShaderHandler") with `version`, handing it `global` as the host's global function (owned
    // by the caller and valid as long as the module is in use). Throws when the server is missing,
    // the class is no handler class, the activation returns anything but AFUNC_OK, or it leaves
    // create or destroy unset.
    HandlerServer activate(std::string_view className, std::string_view name, int version,
                           GlobalFunc* global, ItemTable items = ItemTable::Give) const;

    // Activates an interface server ("CustomObjInterface", "ShaderInterface") for `instance`;
    // returns the record it filled. Throws as activate does.
    LWInterface activateInterface(std::string_view className, std::string_view name, int version,
                                  GlobalFunc* global, LWInstance instance) const;

    // Calls a server's activation with a local record of the caller's and returns its result
    // (AFUNC_*) unchecked. Throws only when the server is missing.
    int activateRaw(std::string_view className, std::string_view name, int version,
                    GlobalFunc* global, void* local) const;

private:
    ModuleLibrary() = default;
    // Checks the descriptor already stored in module_, starts the module and walks its table.
    void start();
    const ServerRecord& record(std::string_view className, std::string_view name) const;
    void checkResult(int result, std::string_view className, std::string_view name,
                     int version) const;

    std::shared_ptr<detail::LoadedModule> module_;
    std::vector<ServerInfo> servers_;
};

} // namespace refhost
