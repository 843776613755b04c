// Hand-made stand-ins for the two host services the instancer's settings touch: the mutex service
// (the live-instancer registry locks it) and the item service (object names and the scene's
// objects). The reference host does not hand out its services in-process yet; these fakes let
// the tests name the scene's objects exactly.
#pragma once

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwrender.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varnix::test {

inline LWItemID itemId(std::uint32_t number) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(number));
}

// Installs the fakes into the module's service slots for its lifetime and clears them after.
// `objects`: the scene's objects in host order, with their names.
class FakeHost {
public:
    explicit FakeHost(std::vector<std::pair<LWItemID, std::string>> objects = {});
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    void setObjects(std::vector<std::pair<LWItemID, std::string>> objects);
    const LWItemInfo* itemInfo() const { return &itemInfo_; }

private:
    LWMTUtilFuncs mutex_{};
    LWItemInfo itemInfo_{};
};

} // namespace varnix::test
