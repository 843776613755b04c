// "MultiThreading Utilities": groups of LWMT_MUTEX_COUNT recursive locks addressed by index.
//
// A group belongs to the host that made it and dies with it. Handles are checked against the
// current host's live groups, so a null, destroyed or foreign handle, an index out of range and
// an unlock by a thread that does not hold the lock all answer 0 instead of misbehaving.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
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

    // Guards the list of groups, not the locks themselves; every lock and unlock reads the list
    // to check its handle, so readers share it.
    mutable std::shared_mutex mutex_;
    std::vector<std::unique_ptr<Group>> groups_;
};

} // namespace refhost
