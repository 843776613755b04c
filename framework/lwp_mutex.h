// A thin wrapper around the host's mutex service ("MultiThreading Utilities") that can exist as a
// static object before the host's services are acquired: the host mutex is made on first use.
#pragma once

#include "framework/host/lwtypes.h"

#include <atomic>

namespace varnix {

class LWPMutex {
public:
    // Creates the host mutex now if the service is acquired, else leaves it to the first lock.
    LWPMutex();
    // Destroys the host mutex if both the service and a mutex exist.
    ~LWPMutex();
    LWPMutex(const LWPMutex&) = delete;
    LWPMutex& operator=(const LWPMutex&) = delete;

    // Locks mutex index 0 of the host mutex (recursive in the host). Throws
    // "LWPMutex::lock called before initialization" when the service is not acquired.
    void lock();
    // Throws "LWPMutex::unlock called before initialization" when the service is not acquired.
    void unlock();

    // The host mutex, null until created.
    LWMutexID id() const { return id_.load(); }

private:
    LWMutexID ensureCreated();

    std::atomic<LWMutexID> id_{nullptr};
};

// Holds a locked LWPMutex and unlocks it when leaving scope, also by an exception.
class LWPMutexGuard {
public:
    // Locks `mutex` (which may throw before initialization; then nothing is held).
    explicit LWPMutexGuard(LWPMutex* mutex) : mutex_(mutex) { mutex_->lock(); }
    ~LWPMutexGuard();
    LWPMutexGuard(const LWPMutexGuard&) = delete;
    LWPMutexGuard& operator=(const LWPMutexGuard&) = delete;

private:
    LWPMutex* mutex_;
};

} // namespace varnix
