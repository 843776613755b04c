#include "render/render_state.h"

#include "framework/callback_guard.h"
#include "framework/host_services.h"
#include "framework/plugin_exception.h"
#include "spatial/representative_cache.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace varnix {

LWPMutex renderMutex;
LiveRegistry<InstanceSource> instancerRegistry;
LiveRegistry<SurfaceTint> tintShaderRegistry;
LWTime setsTime = -1.0;
int justCastShadows = 0;
NestingCount pixelFilterNesting;
std::unique_ptr<InstanceSet> opaqueSet;
std::unique_ptr<InstanceSet> refractiveSet;
std::unique_ptr<InstanceSet> seeThroughSet;

template <class T> void LiveRegistry<T>::add(T* object) {
    LWPMutexGuard guard(&renderMutex);
    addUnlocked(object);
}

template <class T> void LiveRegistry<T>::remove(T* object) noexcept {
    // Destructors call this; a destructor must not throw. Without the mutex service no render
    // thread can be running, so the list is changed without the lock.
    if (!hostServices.mtUtil) {
        removeUnlocked(object);
        return;
    }
    LWPMutexGuard guard(&renderMutex);
    removeUnlocked(object);
}

template <class T> bool LiveRegistry<T>::contains(const T* object) const {
    return std::find(entries_.begin(), entries_.end(), object) != entries_.end();
}

template <class T> void LiveRegistry<T>::addUnlocked(T* object) {
    if (!object || contains(object)) return;
    entries_.push_back(object);
}

template <class T> void LiveRegistry<T>::removeUnlocked(T* object) noexcept {
    auto it = std::find(entries_.begin(), entries_.end(), object);
    if (it != entries_.end()) entries_.erase(it);
}

template class LiveRegistry<InstanceSource>;
template class LiveRegistry<SurfaceTint>;

void releaseSets() {
    // The sets' instances point into the cached geometry: they go first.
    opaqueSet.reset();
    refractiveSet.reset();
    seeThroughSet.reset();
    representativeCache().clear();
}

void forgetSets() noexcept {
    const auto forget = [] {
        releaseSets();
        setsTime = -1.0;
    };
    if (!hostServices.mtUtil) {
        forget();
        return;
    }
    try {
        LWPMutexGuard guard(&renderMutex);
        forget();
    } catch (...) {
        // Locking failed: the host's mutex service is gone, so no render thread runs either.
        forget();
    }
}

namespace {

// One instancer's render objects appended to `lists`. A failure leaves out all of this
// instancer's objects (the lists are cut back to their length before it), is reported once
// through the module's failure report, and the frame goes on with the other instancers.
void appendSource(InstanceSource& source, std::array<IntersectableList, 3>& lists) {
    const std::array<std::size_t, 3> before{lists[0].size(), lists[1].size(), lists[2].size()};
    const auto dropPartial = [&] {
        for (std::size_t g = 0; g < lists.size(); ++g)
            lists[g].resize(before[g]);
    };
    try {
        source.getNodes(lists[0], lists[1], lists[2]);
    } catch (const PluginException& failure) {
        dropPartial();
        failCallback(failure);
    } catch (const std::bad_alloc&) {
        dropPartial();
        failCallback(PluginException(outOfMemoryMessage));
    }
}

// The set over `list` (taken over), or null when its allocation fails: an absent set, which
// every ray misses.
std::unique_ptr<InstanceSet> makeSet(IntersectableList&& list) {
    try {
        return InstanceSet::fromList(std::move(list));
    } catch (const std::bad_alloc&) {
        failCallback(PluginException(outOfMemoryMessage));
        return nullptr;
    }
}

} // namespace

void buildSets() {
    LWPMutexGuard guard(&renderMutex);
    if (opaqueSet || refractiveSet || seeThroughSet) return; // built for this time already

    std::array<IntersectableList, 3> lists; // opaque, refractive, see-through
    for (InstanceSource* source : instancerRegistry)
        appendSource(*source, lists);
    opaqueSet = makeSet(std::move(lists[0]));
    refractiveSet = makeSet(std::move(lists[1]));
    seeThroughSet = makeSet(std::move(lists[2]));
}

} // namespace varnix
