// A small in-process stand-in for the host's global function: serves a table for every service
// name the module asks for, records each request, can withhold services, captures information
// messages, and answers the item service from a list of named objects.
//
// Used where the reference host cannot be made to show a case: counting mutex and acquisition
// calls, services that are withheld one by one, servers listed on an item by hand, item IDs chosen
// freely. Tests of behaviour in a real scene use the reference host (host_scene.h).
#pragma once

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwtypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnix::test {

inline LWItemID itemId(std::uint32_t number) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(number));
}

struct ServiceCall {
    std::string name;
    int mode; // GFUSE_*
    bool operator==(const ServiceCall&) const = default;
};

struct ServerEntry {
    std::string name;
    unsigned int flags; // LWSRVF_*
};

// Only one FakeHost may exist at a time: the host's global function is a plain function.
// Construction and destruction reset the module's service slots, counts and message state.
class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static GlobalFunc* global();
    static FakeHost& current();

    // Services that the global function answers with null.
    std::set<std::string> withheld;
    // Words of "Product Info", "System ID", "Locale Info".
    unsigned int productWord = 0x00930A51u; // product 1, major 9, minor 3, build 0xA5
    unsigned int systemWord = LWSYS_LAYOUT | 0x1234u;
    unsigned int localeWord = LWLOC_ENGLISH;

    std::vector<ServiceCall> calls;
    std::vector<std::pair<std::string, std::string>> messages; // info messages (line1, line2)

    // Mutex service.
    int mutexesCreated = 0;
    int mutexesDestroyed = 0;
    int locks = 0;
    int unlocks = 0;
    std::vector<int> lockIndexes;

    // Item info: the servers of a class on an item, as the host lists them (index 1 first).
    std::vector<ServerEntry> servers;
    LWItemID serversItem = LWITEM_NULL;
    std::string serversClass;
    // Item info: the scene's objects in host order (first/next over LWI_OBJECT) and their names.
    std::vector<std::pair<LWItemID, std::string>> objects;

    LWSceneInfo sceneInfo{};
    LWTimeInfo timeInfo{};

    // Puts the mutex and item service tables straight into the module's service slots, as a
    // handler's create would after acquiring them, with `sceneObjects` as the scene's objects.
    void fillSceneSlots(std::vector<std::pair<LWItemID, std::string>> sceneObjects = {});

    // Calls of one mode only, in order.
    std::vector<std::string> namesWithMode(int mode) const;
    void clearRecords() {
        calls.clear();
        messages.clear();
    }
};

} // namespace varnix::test
