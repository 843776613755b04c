// "MultiThreading Utilities": groups of LWMT_MUTEX_COUNT recursive locks addressed by index.
//
// A group belongs to the host that made it and dies with it. Handles are checked against the
// current host's live groups, so a null, destroyed or foreign handle, an index out of range and
// an unlock by a thread that does not hold the lock all answer 0 instead of misbehaving.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/host/lwglobsrv.h"

namespace refhost {

class MutexGroups {
public:
    // The table handed out as "MultiThreading Utilities"; static, valid for the whole program.
    static const LWMTUtilFuncs* table();

    MutexGroups();
    ~MutexGroups();
    MutexGroups(const MutexGroups&) = delete;
    MutexGroups& operator=(const MutexGroups&) = delete;

    // At most kMaxLiveGroups groups live at once; create answers null beyond that.
    static constexpr std::size_t kMaxLiveGroups = 256;

    // A new group, or null when kMaxLiveGroups groups are live.
    LWMutexID create();
    // Ignores unknown handles. Destroying a group while a thread waits on it is the caller's
    // error; the waiter is not woken.
    void destroy(LWMutexID id);
    // Blocks until the calling thread holds lock `index`; the same thread may lock it again
    // (each lock needs its unlock). 1 on success, 0 for a bad handle or index.
    int lock(LWMutexID id, int index);
    // 1 on success; 0 for a bad handle or index or when the calling thread does not hold it.
    int unlock(LWMutexID id, int index);

    std::size_t liveGroups() const;

private:
    struct Group;
    Group* find(LWMutexID id) const;

    // Render threads lock and unlock several times per pixel, and every call checks its handle:
    // the check reads `live_` without a lock. A slot holds a live group or null; slots up to
    // `slotsUsed_` have ever been filled. A destroyed group is unlisted, not freed: it is kept in
    // `spare_` and handed out again by a later create, so a thread still checking a handle never
    // reads freed memory. `mutex_` serialises create and destroy.
    std::mutex mutex_;
    std::array<std::atomic<Group*>, kMaxLiveGroups> live_{};
    std::atomic<std::size_t> slotsUsed_{0};
    std::vector<std::unique_ptr<Group>> owned_;
    std::vector<Group*> spare_;
};

} // namespace refhost
