#include "refhost/particles/particle_services.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

#include "refhost/scene/scene.h"

namespace refhost {
namespace {

struct BufferKind {
    int flag;
    std::size_t bytes; // one particle's value
};

// The buffers every built-in system answers, with their value sizes (lwprtcl.h).
constexpr BufferKind kBufferKinds[] = {
    {LWPSB_POS, 3 * sizeof(float)},    {LWPSB_SIZ, sizeof(float)},
    {LWPSB_SCL, 3 * sizeof(float)},    {LWPSB_ROT, 3 * sizeof(float)},
    {LWPSB_VEL, 3 * sizeof(float)},    {LWPSB_AGE, sizeof(float)},
    {LWPSB_ID, sizeof(std::uint32_t)}, {LWPSB_ENB, sizeof(std::uint8_t)},
};
constexpr std::size_t kBufferKindCount = std::size(kBufferKinds);
static_assert(kParticleAlive == LWPST_ALIVE && kParticleDead == LWPST_DEAD);

std::atomic<ParticleServices*> currentServices{nullptr};

// Item handles carry the host's numeric item ID; values beyond 32 bits name no item.
ItemId itemOfHandle(LWItemID handle) {
    auto v = reinterpret_cast<std::uintptr_t>(handle);
    return v > 0xFFFFFFFFu ? kNullItem : static_cast<ItemId>(v);
}

const BufferKind* kindOf(int flag) {
    for (const BufferKind& k : kBufferKinds)
        if (k.flag == flag) return &k;
    return nullptr;
}

// Particle `i`'s value in the buffer of `flag`; `i` < s.count().
const void* valueAt(const ParticleState& s, int flag, std::size_t i) {
    switch (flag) {
    case LWPSB_POS:
        return &s.position[3 * i];
    case LWPSB_SIZ:
        return &s.size[i];
    case LWPSB_SCL:
        return &s.scale[3 * i];
    case LWPSB_ROT:
        return &s.rotation[3 * i];
    case LWPSB_VEL:
        return &s.velocity[3 * i];
    case LWPSB_AGE:
        return &s.age[i];
    case LWPSB_ID:
        return &s.id[i];
    case LWPSB_ENB:
        return &s.enable[i];
    default:
        return nullptr;
    }
}

// --- The table: read functions route to the current services, the rest refuse -------------

LWPSysID* tableGetPSys(LWItemID item) {
    ParticleServices* s = ParticleServices::current();
    return s ? s->systems(item) : nullptr;
}

int tableGetPCount(LWPSysID psys) {
    ParticleServices* s = ParticleServices::current();
    return s ? s->particleCount(psys) : 0;
}

LWPSBufID tableGetBufID(LWPSysID psys, int flag) {
    ParticleServices* s = ParticleServices::current();
    return s ? s->buffer(psys, flag) : nullptr;
}

void tableGetParticle(LWPSBufID buf, int index, void* data) {
    if (ParticleServices* s = ParticleServices::current()) s->readParticle(buf, index, data);
}

void tableGetBufData(LWPSBufID buf, void* data) {
    if (ParticleServices* s = ParticleServices::current()) s->readAll(buf, data);
}

LWPSysID tableCreate(int, int) {
    return nullptr;
}
int tableDestroy(LWPSysID) {
    return 0;
}
int tableInit(LWPSysID, int) {
    return 0;
}
void tableCleanup(LWPSysID) {}
void tableLoad(LWPSysID, const LWLoadState*) {}
void tableSave(LWPSysID, const LWSaveState*) {}
void tableAttach(LWPSysID, LWItemID) {}
void tableDetach(LWPSysID, LWItemID) {}
LWPSBufID tableAddBuf(LWPSysID, LWPSBufDesc) {
    return nullptr;
}
void tableSetBufData(LWPSBufID, const void*) {}
int tableAddParticle(LWPSysID) {
    return -1;
}
void tableSetParticle(LWPSBufID, int, const void*) {}
void tableRemParticle(LWPSysID, int) {}

LWPSysFuncs particleTable = {
    tableCreate,      tableDestroy,     tableInit,        tableCleanup,    tableLoad,
    tableSave,        tableGetPCount,   tableAttach,      tableDetach,     tableGetPSys,
    tableAddBuf,      tableGetBufID,    tableSetBufData,  tableGetBufData, tableAddParticle,
    tableSetParticle, tableGetParticle, tableRemParticle,
};

} // namespace

struct ParticleServices::System {
    ItemId item = kNullItem;
    LWPSysID list[2] = {nullptr, nullptr}; // this system, then the end mark
    Buffer buffers[kBufferKindCount];
    bool hasState = false;
    double stateTime = 0.0;
    std::shared_ptr<const ParticleState> state;
};

ParticleServices::ParticleServices(const Scene& scene, TimeSource time)
    : scene_(&scene), time_(std::move(time)) {
    previous_ = currentServices.exchange(this);
}

ParticleServices::~ParticleServices() {
    ParticleServices* self = this;
    currentServices.compare_exchange_strong(self, previous_);
}

ParticleServices* ParticleServices::current() {
    return currentServices.load();
}

LWPSysFuncs* ParticleServices::table() {
    return &particleTable;
}

LWPSysID* ParticleServices::systems(LWItemID item) {
    std::lock_guard lock(mutex_);
    const ItemId id = itemOfHandle(item);
    const Item* it = scene_->item(id);
    if (!it || !it->particles) return nullptr;
    std::unique_ptr<System>& slot = byItem_[id];
    if (!slot) {
        slot = std::make_unique<System>();
        System& s = *slot;
        s.item = id;
        s.list[0] = reinterpret_cast<LWPSysID>(&s);
        systems_.emplace(reinterpret_cast<std::uintptr_t>(&s), &s);
        for (std::size_t i = 0; i < kBufferKindCount; ++i) {
            s.buffers[i] = {&s, kBufferKinds[i].flag};
            buffers_.emplace(reinterpret_cast<std::uintptr_t>(&s.buffers[i]), &s.buffers[i]);
        }
    }
    return slot->list;
}

int ParticleServices::particleCount(LWPSysID system) {
    std::shared_ptr<const ParticleState> s = state(system);
    return s ? static_cast<int>(s->count()) : 0;
}

LWPSBufID ParticleServices::buffer(LWPSysID system, int flag) {
    std::lock_guard lock(mutex_);
    System* s = findSystem(system);
    if (!s) return nullptr;
    for (std::size_t i = 0; i < kBufferKindCount; ++i)
        if (kBufferKinds[i].flag == flag)
            return reinterpret_cast<LWPSBufID>(const_cast<Buffer*>(&s->buffers[i]));
    return nullptr;
}

bool ParticleServices::readParticle(LWPSBufID buffer, int index, void* data) {
    if (!data) return false;
    int flag = 0;
    const std::shared_ptr<const ParticleState> s = bufferState(buffer, flag);
    if (!s) return false;
    const BufferKind* kind = kindOf(flag);
    if (index < 0 || static_cast<std::size_t>(index) >= s->count()) {
        std::memset(data, 0, kind->bytes);
        return true;
    }
    std::memcpy(data, valueAt(*s, flag, static_cast<std::size_t>(index)), kind->bytes);
    return true;
}

bool ParticleServices::readAll(LWPSBufID buffer, void* data) {
    if (!data) return false;
    int flag = 0;
    const std::shared_ptr<const ParticleState> s = bufferState(buffer, flag);
    if (!s) return false;
    const std::size_t bytes = kindOf(flag)->bytes;
    auto* out = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < s->count(); ++i)
        std::memcpy(out + i * bytes, valueAt(*s, flag, i), bytes);
    return true;
}

std::shared_ptr<const ParticleState> ParticleServices::bufferState(LWPSBufID buffer, int& flag) {
    std::lock_guard lock(mutex_);
    const Buffer* b = findBuffer(buffer);
    if (!b) return nullptr;
    flag = b->flag;
    return stateLocked(*b->system);
}

std::shared_ptr<const ParticleState> ParticleServices::state(LWPSysID system) {
    std::lock_guard lock(mutex_);
    System* s = findSystem(system);
    return s ? stateLocked(*s) : nullptr;
}

ParticleServices::System* ParticleServices::findSystem(LWPSysID handle) const {
    auto it = systems_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == systems_.end() ? nullptr : it->second;
}

const ParticleServices::Buffer* ParticleServices::findBuffer(LWPSBufID handle) const {
    auto it = buffers_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == buffers_.end() ? nullptr : it->second;
}

std::shared_ptr<const ParticleState> ParticleServices::stateLocked(System& system) {
    const double t = time_ ? time_() : 0.0;
    if (!system.hasState || system.stateTime != t) {
        // An item that lost its emitter since answers an empty state (evaluateParticles).
        system.state =
            std::make_shared<const ParticleState>(evaluateParticles(*scene_, system.item, t));
        system.stateTime = t;
        system.hasState = true;
    }
    return system.state;
}

} // namespace refhost
