// The "Particle Services" table (LWPSysFuncs) over the items' built-in particle emitters.
//
//   ParticleServices particles(scene, [&] { return host.time(); });  // becomes current
//   host.setService(LWPSYSFUNCS_GLOBAL, ParticleServices::table());
//
// Each item with an emitter has one particle system; getPSys answers a list holding it. The
// system answers the buffers POS, SIZ, SCL, ROT, VEL, AGE, ID and ENB (others are absent: null)
// with the state of evaluateParticles at the time the time source gives when asked, so a module
// reads the particles of the host's current time. Enable states: LWPST_ALIVE (1) for living
// particles, LWPST_DEAD (0) for those past their lifetime; unborn ones are not listed.
//
// The table's functions are plain C function pointers without user data, so they reach the
// particle services through the *current* one: a module-wide pointer set by the constructor and
// put back (to the one current before) by the destructor; make and destroy them in sequence.
// With none current, every function answers null or zero.
//
// Handles: system and buffer handles are addresses of records this object owns, valid until it
// is destroyed. Every function looks a handle up among the records it handed out before using
// it, so a null, stale, foreign or garbage handle is answered with null, zero or nothing written.
// The emitters are the host's own: creating, loading, attaching or editing systems and particles
// through the table is refused (null, 0, -1 or nothing done).
//
// Threading: reads may run on any number of threads at once (one lock guards the records and
// the per-system state cache); the scene and the time source must not change meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "framework/host/lwprtcl.h"
#include "refhost/particles/particle_emitter.h"
#include "refhost/scene/item_id.h"

namespace refhost {

class Scene;

class ParticleServices {
public:
    // Seconds; the time the particle state is read at.
    using TimeSource = std::function<double()>;

    // Serves the emitters of `scene` (non-owning: it must outlive this object) at the times
    // `time` answers. Becomes the current particle services.
    ParticleServices(const Scene& scene, TimeSource time);
    ~ParticleServices();
    ParticleServices(const ParticleServices&) = delete;
    ParticleServices& operator=(const ParticleServices&) = delete;

    // The current particle services, or null.
    static ParticleServices* current();
    // The table handed out as "Particle Services"; its functions route to current(). Static
    // storage: the pointer stays valid for the life of the program.
    static LWPSysFuncs* table();

    // --- What the table's read functions do ---------------------------------------------------
    // The item's systems as a list ended by a null entry (owned here), or null when the item is
    // unknown or carries no emitter.
    LWPSysID* systems(LWItemID item);
    // Particles listed at the current time (alive or dead); 0 for an unknown handle.
    int particleCount(LWPSysID system);
    // The buffer of one LWPSB_* flag; null for an unknown system, an absent buffer or a value
    // that is not exactly one served flag.
    LWPSBufID buffer(LWPSysID system, int flag);
    // Copies particle `index`'s value (sized per flag, see lwprtcl.h) into `data`. An index
    // outside the list writes zeros (for the enable state: dead). False, writing nothing, for an
    // unknown buffer or null data.
    bool readParticle(LWPSBufID buffer, int index, void* data);
    // Copies every listed particle's value, in index order. False for an unknown buffer.
    bool readAll(LWPSBufID buffer, void* data);
    // The state behind `system` at the current time; null for an unknown handle.
    std::shared_ptr<const ParticleState> state(LWPSysID system);

private:
    struct System;
    struct Buffer {
        System* system = nullptr;
        int flag = 0;
    };

    // Under mutex_.
    System* findSystem(LWPSysID handle) const;
    const Buffer* findBuffer(LWPSBufID handle) const;
    std::shared_ptr<const ParticleState> stateLocked(System& system);
    // The state behind a buffer handle and the buffer's kind (`flag`); null for an unknown
    // handle. Takes the lock; the state it returns is immutable and read without it.
    std::shared_ptr<const ParticleState> bufferState(LWPSBufID buffer, int& flag);

    const Scene* scene_;
    TimeSource time_;
    mutable std::mutex mutex_;
    std::map<ItemId, std::unique_ptr<System>> byItem_;
    std::unordered_map<std::uintptr_t, System*> systems_;
    std::unordered_map<std::uintptr_t, const Buffer*> buffers_;
    ParticleServices* previous_ = nullptr;
};

} // namespace refhost
