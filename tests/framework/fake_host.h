// A small in-process stand-in for the host's global function, for the framework's tests: serves
// a table for every service name the module asks for, records each request, can withhold
// services, and captures information messages. The reference host's services replace it once
// they exist; until then it keeps these tests independent of them.
#pragma once

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwtypes.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnix::test {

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

    LWSceneInfo sceneInfo{};
    LWTimeInfo timeInfo{};

    // Calls of one mode only, in order.
    std::vector<std::string> namesWithMode(int mode) const;
    void clearRecords() {
        calls.clear();
        messages.clear();
    }
};

} // namespace varnix::test
