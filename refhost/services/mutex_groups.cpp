#include "refhost/services/mutex_groups.h"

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
    std::lock_guard lock(mutex_);
    std::size_t slot = 0;
    while (slot < kMaxLiveGroups && live_[slot].load(std::memory_order_relaxed) != nullptr)
        ++slot;
    if (slot == kMaxLiveGroups) return nullptr;
    Group* group = nullptr;
    if (spare_.empty()) {
        owned_.push_back(std::make_unique<Group>());
        group = owned_.back().get();
    } else {
        group = spare_.back();
        spare_.pop_back();
    }
    live_[slot].store(group, std::memory_order_release);
    if (slot >= slotsUsed_.load(std::memory_order_relaxed))
        slotsUsed_.store(slot + 1, std::memory_order_release);
    return reinterpret_cast<LWMutexID>(group);
}

void MutexGroups::destroy(LWMutexID id) {
    std::lock_guard lock(mutex_);
    const std::size_t used = slotsUsed_.load(std::memory_order_relaxed);
    for (std::size_t slot = 0; slot < used; ++slot) {
        Group* group = live_[slot].load(std::memory_order_relaxed);
        if (group && reinterpret_cast<LWMutexID>(group) == id) {
            live_[slot].store(nullptr, std::memory_order_release);
            spare_.push_back(group);
            return;
        }
    }
}

MutexGroups::Group* MutexGroups::find(LWMutexID id) const {
    if (!id) return nullptr;
    const std::size_t used = slotsUsed_.load(std::memory_order_acquire);
    for (std::size_t slot = 0; slot < used; ++slot) {
        Group* group = live_[slot].load(std::memory_order_acquire);
        if (group && reinterpret_cast<LWMutexID>(group) == id) return group;
    }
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
    std::size_t count = 0;
    const std::size_t used = slotsUsed_.load(std::memory_order_acquire);
    for (std::size_t slot = 0; slot < used; ++slot)
        if (live_[slot].load(std::memory_order_acquire)) ++count;
    return count;
}

} // namespace refhost
