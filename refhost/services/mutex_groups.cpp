#include "refhost/services/mutex_groups.h"

#include <algorithm>

#include "refhost/services/service_host.h"

namespace refhost {

// One group: a plain mutex and condition variable guard the owner and depth of every index.
struct MutexGroups::Group {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner[LWMT_MUTEX_COUNT];
    int depth[LWMT_MUTEX_COUNT] = {};
};

namespace {

MutexGroups* currentGroups() {
    ServiceHost* host = ServiceHost::current();
    return host ? &host->mutexGroups() : nullptr;
}

LWMutexID createFn() {
    MutexGroups* g = currentGroups();
    return g ? g->create() : nullptr;
}

void destroyFn(LWMutexID id) {
    if (MutexGroups* g = currentGroups()) g->destroy(id);
}

int lockFn(LWMutexID id, int index) {
    MutexGroups* g = currentGroups();
    return g ? g->lock(id, index) : 0;
}

int unlockFn(LWMutexID id, int index) {
    MutexGroups* g = currentGroups();
    return g ? g->unlock(id, index) : 0;
}

const LWMTUtilFuncs kTable = {createFn, destroyFn, lockFn, unlockFn};

} // namespace

const LWMTUtilFuncs* MutexGroups::table() {
    return &kTable;
}

MutexGroups::MutexGroups() = default;
MutexGroups::~MutexGroups() = default;

LWMutexID MutexGroups::create() {
    std::lock_guard lock(mutex_);
    groups_.push_back(std::make_unique<Group>());
    return reinterpret_cast<LWMutexID>(groups_.back().get());
}

void MutexGroups::destroy(LWMutexID id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(groups_.begin(), groups_.end(), [id](const auto& g) {
        return reinterpret_cast<LWMutexID>(g.get()) == id;
    });
    if (it != groups_.end()) groups_.erase(it);
}

MutexGroups::Group* MutexGroups::find(LWMutexID id) const {
    std::lock_guard lock(mutex_);
    for (const auto& g : groups_)
        if (reinterpret_cast<LWMutexID>(g.get()) == id) return g.get();
    return nullptr;
}

int MutexGroups::lock(LWMutexID id, int index) {
    if (index < 0 || index >= LWMT_MUTEX_COUNT) return 0;
    Group* g = find(id);
    if (!g) return 0;
    std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(g->mutex);
    g->released.wait(lock, [&] { return g->depth[index] == 0 || g->owner[index] == self; });
    g->owner[index] = self;
    ++g->depth[index];
    return 1;
}

int MutexGroups::unlock(LWMutexID id, int index) {
    if (index < 0 || index >= LWMT_MUTEX_COUNT) return 0;
    Group* g = find(id);
    if (!g) return 0;
    std::unique_lock lock(g->mutex);
    if (g->depth[index] == 0 || g->owner[index] != std::this_thread::get_id()) return 0;
    if (--g->depth[index] == 0) {
        g->owner[index] = std::thread::id();
        lock.unlock();
        g->released.notify_all();
    }
    return 1;
}

std::size_t MutexGroups::liveGroups() const {
    std::lock_guard lock(mutex_);
    return groups_.size();
}

} // namespace refhost
