// A tiny plug-in module for the loader's tests: its own `_mod_descrip` and two "Probe" servers (a
// custom object handler and a volumetric handler). PROBE_VARIANT builds broken variants of the
// descriptor; the instance behaviour is the same in all of them.
//
// What the loader must route is made visible: describe() reports the calls an instance received,
// messages go through "Info Messages 2", and changeID asks "Instance Update" for a refresh.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/host/lwcustobj.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwhandler.h"
#include "framework/host/lwio.h"
#include "framework/host/lwmodule.h"
#include "framework/host/lwvolume.h"

#ifndef PROBE_VARIANT
#define PROBE_VARIANT 0
#endif

// Variants (see CMakeLists.txt).
#define PROBE_GOOD 0
#define PROBE_BAD_SYNC 1
#define PROBE_BAD_VERSION 2
#define PROBE_BAD_MACHINE 3
#define PROBE_STARTUP_FAILS 4
#define PROBE_NO_END_RECORD 5
#define PROBE_INCOMPLETE_RECORD 6
#define PROBE_NO_DESCRIPTOR 7

namespace {

GlobalFunc* hostGlobal = nullptr;

// The context that makes create fail, with this text.
constexpr unsigned long kRefusedContext = 0xBAD;

const LWBlockIdent kValue = {LWID_('V', 'A', 'L', 'U'), "VALU"};
const LWBlockIdent kLabel = {LWID_('L', 'A', 'B', 'L'), "LABL"};

void tell(const char* line1, const char* line2) {
    if (hostGlobal == nullptr) return;
    auto* messages =
        static_cast<const LWMessageFuncs*>(hostGlobal(LWMESSAGEFUNCS_GLOBAL, GFUSE_TRANSIENT));
    if (messages != nullptr) messages->info(line1, line2);
}

struct Probe {
    int value = 0;
    std::string label;
    LWItemID items[2] = {LWITEM_NULL, LWITEM_NULL};
    int inits = 0;
    int cleanups = 0;
    int evaluates = 0;
    LWFrame frame = -1;
    char text[256] = {};
};

LWInstance create(void* priv, void* context, LWError* error) {
    if (reinterpret_cast<unsigned long>(context) == kRefusedContext) {
        *error = "Probe refuses this context";
        return nullptr;
    }
    auto* p = new Probe;
    p->items[0] = static_cast<LWItemID>(context);
    p->value = priv == reinterpret_cast<void*>(4) ? 4 : -4; // shows the server data came back
    tell("Probe", "created");
    return p;
}

void destroy(LWInstance inst) {
    if (inst == nullptr) tell("Probe", "destroy(null)");
    delete static_cast<Probe*>(inst);
}

LWError copy(LWInstance to, LWInstance from) {
    auto* t = static_cast<Probe*>(to);
    auto* f = static_cast<const Probe*>(from);
    t->value = f->value;
    t->label = f->label;
    return nullptr;
}

LWError load(LWInstance inst, const LWLoadState* ls) {
    auto* p = static_cast<Probe*>(inst);
    const LWBlockIdent list[] = {kValue, kLabel, {0, nullptr}};
    bool any = false;
    for (LWID id; (id = LWLOAD_FIND(ls, list)) != 0; LWLOAD_END(ls)) {
        any = true;
        if (id == kValue.id) {
            LWLOAD_I4(ls, &p->value, 1);
        } else {
            char buf[64];
            if (LWLOAD_STR(ls, buf, sizeof buf) >= 0) p->label = buf;
        }
    }
    return any ? nullptr : "Probe found no data";
}

LWError save(LWInstance inst, const LWSaveState* ss) {
    auto* p = static_cast<Probe*>(inst);
    LWSAVE_BEGIN(ss, &kValue, 1);
    LWSAVE_I4(ss, &p->value, 1);
    LWSAVE_END(ss);
    LWSAVE_BEGIN(ss, &kLabel, 1);
    LWSAVE_STR(ss, p->label.c_str());
    LWSAVE_END(ss);
    return nullptr;
}

const char* describe(LWInstance inst) {
    auto* p = static_cast<Probe*>(inst);
    std::snprintf(p->text, sizeof p->text,
                  "value=%d label=%s inits=%d cleanups=%d frame=%d evaluates=%d", p->value,
                  p->label.c_str(), p->inits, p->cleanups, p->frame, p->evaluates);
    return p->text;
}

const LWItemID* useItems(LWInstance inst) {
    return static_cast<Probe*>(inst)->items;
}

void changeID(LWInstance inst, const LWItemID* pairs) {
    auto* p = static_cast<Probe*>(inst);
    for (const LWItemID* pair = pairs; pair[0] != LWITEM_NULL; pair += 2)
        if (pair[0] == p->items[0]) p->items[0] = pair[1];
    if (hostGlobal != nullptr) {
        auto* update =
            reinterpret_cast<LWInstUpdate*>(hostGlobal(LWINSTUPDATE_GLOBAL, GFUSE_TRANSIENT));
        if (update != nullptr) update(LWCUSTOMOBJ_HCLASS, inst);
    }
}

LWError init(LWInstance inst, int) {
    ++static_cast<Probe*>(inst)->inits;
    return nullptr;
}

void cleanup(LWInstance inst) {
    ++static_cast<Probe*>(inst)->cleanups;
}

LWError newTime(LWInstance inst, LWFrame frame, LWTime) {
    static_cast<Probe*>(inst)->frame = frame;
    return frame < 0 ? "Probe: negative frame" : nullptr;
}

unsigned int customFlags(LWInstance) {
    return 0x5;
}
unsigned int volumeFlags(LWInstance) {
    return 0x7;
}

void customEvaluate(LWInstance inst, const LWCustomObjAccess*) {
    ++static_cast<Probe*>(inst)->evaluates;
}

double volumeEvaluate(LWInstance inst, LWVolumeAccess*) {
    ++static_cast<Probe*>(inst)->evaluates;
    return 2.5;
}

template <typename Local> void fillCommon(Local* local) {
    local->inst->create = create;
    local->inst->destroy = destroy;
    local->inst->copy = copy;
    local->inst->load = load;
    local->inst->save = save;
    local->inst->descln = describe;
    if (local->item != nullptr) {
        local->item->useItems = useItems;
        local->item->changeID = changeID;
    }
    local->rend->init = init;
    local->rend->cleanup = cleanup;
    local->rend->newTime = newTime;
}

[[maybe_unused]] int activateCustom(int version, GlobalFunc* global, void* local, void*) {
    if (version != LWCUSTOMOBJ_VERSION) return AFUNC_BADVERSION;
    hostGlobal = global;
    auto* h = static_cast<LWCustomObjHandler*>(local);
    fillCommon(h);
    h->evaluate = customEvaluate;
    h->flags = customFlags;
    return AFUNC_OK;
}

int activateVolume(int version, GlobalFunc* global, void* local, void*) {
    if (version != LWVOLUMETRIC_VERSION) return AFUNC_BADVERSION;
    hostGlobal = global;
    auto* h = static_cast<LWVolumetricHandler*>(local);
    fillCommon(h);
    h->evaluate = volumeEvaluate;
    h->flags = volumeFlags;
    return AFUNC_OK;
}

// An interface server that opens nothing: it only shows the loader hands the instance through.
LWError options(LWInstance) {
    return nullptr;
}
[[maybe_unused]] int activateInterface(int version, GlobalFunc*, void* local, void*) {
    if (version != LWINTERFACE_VERSION) return AFUNC_BADVERSION;
    static_cast<LWInterface*>(local)->options = options;
    return AFUNC_OK;
}

void* startup() {
    return PROBE_VARIANT == PROBE_STARTUP_FAILS ? nullptr : reinterpret_cast<void*>(4);
}
void shutdown(void*) {}

#if PROBE_VARIANT == PROBE_NO_END_RECORD
// 257 filled records and no end record.
ServerRecord servers[257];
struct FillTable {
    FillTable() {
        for (ServerRecord& r : servers)
            r = ServerRecord{LWVOLUMETRIC_HCLASS, "Probe", activateVolume, nullptr};
    }
} fillTable;
#else
ServerRecord servers[] = {
    {LWCUSTOMOBJ_HCLASS, "Probe", activateCustom, nullptr},
    {LWVOLUMETRIC_HCLASS, "Probe", activateVolume, nullptr},
    {LWCUSTOMOBJ_ICLASS, "Probe", activateInterface, nullptr},
#if PROBE_VARIANT == PROBE_INCOMPLETE_RECORD
    {LWSHADER_HCLASS, nullptr, activateVolume, nullptr},
#endif
    {nullptr, nullptr, nullptr, nullptr},
};
#endif

} // namespace

#if PROBE_VARIANT == PROBE_NO_DESCRIPTOR
#define DESCRIPTOR_NAME _mod_descrip_missing
#else
#define DESCRIPTOR_NAME _mod_descrip
#endif

extern "C" {
__attribute__((visibility("default"))) ModuleDescriptor DESCRIPTOR_NAME = {
    PROBE_VARIANT == PROBE_BAD_SYNC ? 0x12345678u : MOD_SYSSYNC,
    PROBE_VARIANT == PROBE_BAD_VERSION ? 2u : MOD_SYSVER,
    PROBE_VARIANT == PROBE_BAD_MACHINE ? 0x200u : MOD_MACHINE,
    startup,
    shutdown,
    servers,
};
}
