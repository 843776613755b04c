#include "tests/instancer/fake_host.h"

#include "framework/host_services.h"

namespace varnix::test {
namespace {

// The host's callbacks are plain functions: the scene they answer for is module-wide here.
std::vector<std::pair<LWItemID, std::string>> sceneObjects;
int fakeMutex = 0;

LWMutexID createMutex() {
    return reinterpret_cast<LWMutexID>(&fakeMutex);
}
void destroyMutex(LWMutexID) {}
int lockMutex(LWMutexID, int) {
    return 1;
}

LWItemID firstItem(LWItemType type, LWItemID) {
    if (type != LWI_OBJECT || sceneObjects.empty()) return LWITEM_NULL;
    return sceneObjects.front().first;
}

LWItemID nextItem(LWItemID item) {
    for (std::size_t i = 0; i + 1 < sceneObjects.size(); ++i)
        if (sceneObjects[i].first == item) return sceneObjects[i + 1].first;
    return LWITEM_NULL;
}

const char* itemName(LWItemID item) {
    for (const auto& [id, name] : sceneObjects)
        if (id == item) return name.c_str();
    return nullptr;
}

} // namespace

FakeHost::FakeHost(std::vector<std::pair<LWItemID, std::string>> objects) {
    sceneObjects = std::move(objects);
    mutex_.create = createMutex;
    mutex_.destroy = destroyMutex;
    mutex_.lock = lockMutex;
    mutex_.unlock = lockMutex;
    itemInfo_.first = firstItem;
    itemInfo_.next = nextItem;
    itemInfo_.name = itemName;
    hostServices.mtUtil = &mutex_;
    hostServices.itemInfo = &itemInfo_;
}

FakeHost::~FakeHost() {
    hostServices.mtUtil = nullptr;
    hostServices.itemInfo = nullptr;
    sceneObjects.clear();
}

void FakeHost::setObjects(std::vector<std::pair<LWItemID, std::string>> objects) {
    sceneObjects = std::move(objects);
}

} // namespace varnix::test
