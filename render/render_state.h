// The renderer's module-wide state: the live instancers and tint shaders, the render mutex, the
// three per-frame instance sets and their time, the "Just Cast Shadows" option and the pixel
// filter's nesting count.
//
// `renderMutex` guards both registries and the instance sets and their time.
// `pixelFilterNesting` keeps its own exact, lock-free count instead: it changes several times per
// shaded pixel and is read on every ray, and a lock there would only serialise the render
// threads.
//
// Registries hold non-owning pointers: objects add themselves at the end of their constructor
// and remove themselves at the start of their destructor.
//
// The sets are built in newTime and released in cleanup (and when the time changes), both outside
// evaluation; between the two, render threads query them without the lock and never change
// them.
#pragma once

#include "framework/host/lwtypes.h"
#include "framework/lwp_mutex.h"
#include "render/nesting_count.h"
#include "render/render_sources.h"
#include "spatial/instance_tree.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace varnix {

// The module's one lock in use.
extern LWPMutex renderMutex;

// A growable list of live objects without duplicates; removal keeps the order of the others.
// `add` and `remove` take `renderMutex` themselves; readers (`size`, `at`, iteration) must hold it.
template <class T> class LiveRegistry {
public:
    LiveRegistry() { entries_.reserve(4); }

    // Appends `object` unless it is already listed. May throw PluginException when the host's
    // mutex service is not acquired.
    void add(T* object);
    // Removes `object` if listed. Never throws: without the host's mutex service there are no
    // render threads, so the list is changed unlocked.
    void remove(T* object) noexcept;
    bool contains(const T* object) const;

    std::size_t size() const { return entries_.size(); }
    T* at(std::size_t i) const { return entries_[i]; }
    typename std::vector<T*>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return entries_.end(); }

private:
    void addUnlocked(T* object);
    void removeUnlocked(T* object) noexcept;

    std::vector<T*> entries_;
};

// Every live instancer object and every live tint shader, in order of construction.
extern LiveRegistry<InstanceSource> instancerRegistry;
extern LiveRegistry<SurfaceTint> tintShaderRegistry;

// The instance sets of the current frame time: every instancer's opaque, refractive and
// see-through render objects. Each is absent (null) before the first build, after a release, and
// when its build ran out of memory; a present set may have no root. A query treats an absent set
// like one without a root: nothing is hit.
extern std::unique_ptr<InstanceSet> opaqueSet;
extern std::unique_ptr<InstanceSet> refractiveSet;
extern std::unique_ptr<InstanceSet> seeThroughSet;

// Deletes the three instance sets, then empties the representative geometry cache that their
// instances point into. Caller holds renderMutex.
void releaseSets();
// releaseSets and setsTime = -1 under renderMutex: what cleanup does, and what creating or
// destroying a volumetric handler does, so that a scene never sees the sets of an earlier one
// (the next newTime builds them, whatever its time). Without the host's mutex service no render
// thread can run, and the state is changed unlocked. Never throws.
void forgetSets() noexcept;
// Builds the three instance sets for the host's current time unless one exists already; takes
// renderMutex. Every registered instancer appends its render objects in registry order; an
// instancer whose render objects fail (a PluginException, shown once through the module's
// failure report) is left out with whatever it had appended, and the others still render. A set
// whose own allocation fails stays absent (shown as "Out of memory! Argh!").
void buildSets();

// Time (seconds) of the current instance sets; negative when there are none. Under renderMutex.
extern LWTime setsTime;
// Module-wide "Just Cast Shadows" option (0 or 1), saved with the volumetric handler as "SHAD".
extern int justCastShadows;
// Above zero while the pixel filter shades, so that the volumetric handler ignores rays. Module
// wide: while any thread's pixel filter holds it above zero, evaluate ignores rays on every
// thread. Each change is one indivisible step (raise, lower, lower-if-above-zero), so it means
// exactly what a count changed under a lock would; every render thread changes it per pixel on
// a slot of its own instead of one shared cache line.
extern NestingCount pixelFilterNesting;

} // namespace varnix

namespace varnix {
// Defined in render_state.cpp for the two kinds of live object.
extern template class LiveRegistry<InstanceSource>;
extern template class LiveRegistry<SurfaceTint>;
} // namespace varnix
