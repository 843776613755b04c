#include "render/render_state.h"

#include "framework/host_services.h"

#include <algorithm>

namespace varnix {

LWPMutex renderMutex;
LiveRegistry<InstanceSource> instancerRegistry;
LiveRegistry<SurfaceTint> tintShaderRegistry;
LWTime setsTime = -1.0;
int justCastShadows = 0;
int pixelFilterNesting = 0;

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
}

void buildSets() {
}

} // namespace varnix
