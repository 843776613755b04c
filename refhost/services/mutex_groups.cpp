#include "refhost/services/mutex_groups.h"

#include <algorithm>
#include <atomic>

#include "refhost/services/service_host.h"

namespace refhost {

// One group: a recursive mutex per index, with its owner recorded so that an unlock by another
// thread is refused. `owner[i]` is written only by the thread that holds mutex i, so a thread
// reads its own id there exactly when it holds the lock; `depth[i]` is touched only by the owner.
// Render threads take these locks several times per pixel: a mutex per index sleeps only the
// threads that wait for that index, where one condition variable woke every waiter on each unlock.
struct MutexGroups::Group {
    std::recursive_mutex mutex[LWMT_MUTEX_COUNT];
    std::atomic<std::thread::id> owner[LWMT_MUTEX_COUNT];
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
    std::unique_lock lock(mutex_);
    groups_.push_back(std::make_unique<Group>());
    return reinterpret_cast<LWMutexID>(groups_.back().get());
}

void MutexGroups::destroy(LWMutexID id) {
    std::unique_lock lock(mutex_);
    auto it = std::find_if(groups_.begin(), groups_.end(), [id](const auto& g) {
        return reinterpret_cast<LWMutexID>(g.get()) == id;
    });
    if (it != groups_.end()) groups_.erase(it);
}

MutexGroups::Group* MutexGroups::find(LWMutexID id) const {
    std::shared_lock lock(mutex_);
    for (const auto& g : groups_)
        if (reinterpret_cast<LWMutexID>(g.get()) == id) return g.get();
    return nullptr;
}

int MutexGroups::lock(LWMutexID id, int index) {
    if (index < 0 || index >= LWMT_MUTEX_COUNT) return 0;
    Group* g = find(id);
    if (!g) return 0;
    g->mutex[index].lock();
    g->owner[index].store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++g->depth[index];
    return 1;
}

int MutexGroups::unlock(LWMutexID id, int index) {
    if (index < 0 || index >= LWMT_MUTEX_COUNT) return 0;
    Group* g = find(id);
    if (!g) return 0;
    if (g->owner[index].load(std::memory_order_relaxed) != std::this_thread::get_id()) return 0;
    if (--g->depth[index] == 0) g->owner[index].store(std::thread::id(), std::memory_order_relaxed);
    g->mutex[index].unlock();
    return 1;
}

std::size_t MutexGroups::liveGroups() const {
    std::shared_lock lock(mutex_);
    return groups_.size();
}

} // namespace refhost
