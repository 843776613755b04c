/*
 * Answers the module's service requests from static function tables that read and write the one
 * live FakeHost. The tables hold plain functions with no object of their own, so they reach that
 * host through the file-level pointer `active`, set by the constructor and cleared by the
 * destructor. A request goes through fakeGlobal, which records it and returns a table, a word or
 * null; later calls through a table update the host's counters or look up its lists.
 */
#include "tests/support/fake_host.h"

#include "framework/host_services.h"
#include "framework/plugin_exception.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace varnix::test {
namespace {

FakeHost* active = nullptr;

// Any non-null table for services the framework acquires but whose functions no test calls.
alignas(std::max_align_t) unsigned char opaqueTable[512];

// Only its address is used, as a non-null mutex handle shared by every mutex created here.
int fakeMutexStorage;

// A null line is recorded as an empty string, since a std::string cannot be built from null.
void captureInfo(const char* line1, const char* line2) {
    active->messages.emplace_back(line1 ? line1 : "", line2 ? line2 : "");
}

LWMessageFuncs messageFuncs = {captureInfo, captureInfo, captureInfo, nullptr,
                               nullptr,     nullptr,     nullptr};

// These functions count and lock nothing, so taking a mutex twice never blocks.
LWMTUtilFuncs mtUtil = {
    [] {
        ++active->mutexesCreated;
        return reinterpret_cast<LWMutexID>(&fakeMutexStorage);
    },
    [](LWMutexID) { ++active->mutexesDestroyed; },
    [](LWMutexID, int index) {
        ++active->locks;
        active->lockIndexes.push_back(index);
        return 1;
    },
    [](LWMutexID, int) {
        ++active->unlocks;
        return 1;
    },
};

// Indexes start at 1: with two servers, 1 and 2 give entries 0 and 1, while 0 and 3 give null. The
// item and the class must both match.
const ServerEntry* serverAt(LWItemID item, const char* serverClass, int index) {
    if (item != active->serversItem || active->serversClass != serverClass) return nullptr;
    if (index < 1 || index > static_cast<int>(active->servers.size())) return nullptr;
    return &active->servers[index - 1];
}

LWItemInfo itemInfo = [] {
    LWItemInfo info{};
    info.server = [](LWItemID item, const char* serverClass, int index) -> const char* {
        const ServerEntry* entry = serverAt(item, serverClass, index);
        return entry ? entry->name.c_str() : nullptr;
    };
    info.serverFlags = [](LWItemID item, const char* serverClass, int index) -> unsigned int {
        const ServerEntry* entry = serverAt(item, serverClass, index);
        return entry ? entry->flags : 0u;
    };
    info.first = [](LWItemType type, LWItemID) -> LWItemID {
        if (type != LWI_OBJECT || active->objects.empty()) return LWITEM_NULL;
        return active->objects.front().first;
    };
    info.next = [](LWItemID item) -> LWItemID {
        const auto& objects = active->objects;
        // Stopping one short of the end makes the last object, an unknown item and an empty list
        // all end in LWITEM_NULL.
        for (std::size_t i = 0; i + 1 < objects.size(); ++i)
            if (objects[i].first == item) return objects[i + 1].first;
        return LWITEM_NULL;
    };
    info.name = [](LWItemID item) -> const char* {
        for (const auto& [id, name] : active->objects)
            if (id == item) return name.c_str();
        return nullptr;
    };
    return info;
}();

// The number travels in the pointer value itself, so the receiver must cast it back and not
// dereference it.
void* word(unsigned int value) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

void* fakeGlobal(const char* name, int mode) {
    FakeHost& host = *active;
    const std::string service = name;
    // Recorded before the withheld check, so refused requests appear in `calls` too.
    host.calls.push_back({service, mode});
    if (host.withheld.count(service)) return nullptr;
    if (service == LWPRODUCTINFO_GLOBAL) return word(host.productWord);
    if (service == LWSYSTEMID_GLOBAL) return word(host.systemWord);
    if (service == LWLOCALEINFO_GLOBAL) return word(host.localeWord);
    if (service == LWMESSAGEFUNCS_GLOBAL) return &messageFuncs;
    if (service == LWMTUTILFUNCS_GLOBAL) return &mtUtil;
    if (service == LWITEMINFO_GLOBAL) return &itemInfo;
    if (service == LWSCENEINFO_GLOBAL) return &host.sceneInfo;
    if (service == LWTIMEINFO_GLOBAL) return &host.timeInfo;
    return opaqueTable;
}

void resetModuleState() {
    resetHostServices();
    messageFunction = nullptr;
    messagesSuppressed.store(false);
}

} // namespace

FakeHost::FakeHost() {
    active = this;
    resetModuleState();
    sceneInfo.maxSamplesPerPixel = 1;
}

FakeHost::~FakeHost() {
    resetModuleState();
    // Cleared last, so `active` still points at this host while the module state is reset.
    active = nullptr;
}

// Bypasses fakeGlobal, so nothing is added to `calls` and `withheld` has no effect.
void FakeHost::fillSceneSlots(std::vector<std::pair<LWItemID, std::string>> sceneObjects) {
    objects = std::move(sceneObjects);
    hostServices.mtUtil = &mtUtil;
    hostServices.itemInfo = &itemInfo;
}

GlobalFunc* FakeHost::global() {
    return fakeGlobal;
}

FakeHost& FakeHost::current() {
    return *active;
}

std::vector<std::string> FakeHost::namesWithMode(int mode) const {
    std::vector<std::string> names;
    for (const ServiceCall& call : calls) {
        if (call.mode == mode) names.push_back(call.name);
    }
    return names;
}

} // namespace varnix::test
