#include "framework/lwp_mutex.h"

#include "framework/host_services.h"
#include "framework/plugin_exception.h"

namespace varnix {

LWPMutex::LWPMutex() {
    // Static mutexes are built before any service exists; they are made on their first lock.
    if (const LWMTUtilFuncs* mt = hostServices.mtUtil) id_.store(mt->create());
}

LWPMutex::~LWPMutex() {
    const LWMTUtilFuncs* mt = hostServices.mtUtil;
    LWMutexID id = id_.exchange(nullptr);
    if (mt && id) mt->destroy(id);
}

LWMutexID LWPMutex::ensureCreated() {
    LWMutexID id = id_.load();
    if (id) return id;
    // Two threads may race to make the first host mutex: the loser destroys its own.
    LWMutexID made = hostServices.mtUtil->create();
    if (!made) return nullptr;
    if (id_.compare_exchange_strong(id, made)) return made;
    hostServices.mtUtil->destroy(made);
    return id;
}

void LWPMutex::lock() {
    if (!hostServices.mtUtil) throw PluginException("LWPMutex::lock called before initialization");
    if (LWMutexID id = ensureCreated()) hostServices.mtUtil->lock(id, 0);
}

void LWPMutex::unlock() {
    if (!hostServices.mtUtil)
        throw PluginException("LWPMutex::unlock called before initialization");
    if (LWMutexID id = ensureCreated()) hostServices.mtUtil->unlock(id, 0);
}

LWPMutexGuard::~LWPMutexGuard() {
    // The service cannot vanish while a lock is held (services are released by the last destroy,
    // on the interface thread, outside any locked section); never throw from a destructor.
    try {
        mutex_->unlock();
    } catch (const PluginException&) {
    }
}

} // namespace varnix
