#include "framework/host_services.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace varnix {

HostServices hostServices;

namespace {

// One service of a set: its name, the text reported when the host lacks it (null: optional),
// and how its table is stored into (or cleared from) its slot.
struct ServiceEntry {
    const char* name;
    const char* failure;
    void (*store)(void* table);
};

#define VARNIX_SLOT(member)                                                                        \
    [](void* table) {                                                                              \
        hostServices.member = reinterpret_cast<decltype(hostServices.member)>(table);              \
    }

const ServiceEntry moduleSet[] = {
    {"Channel Info 2", "Couldn't get Channel Info", VARNIX_SLOT(channelInfo)},
    {"Directory Info", "Couldn't get Directory Info", VARNIX_SLOT(dirInfo)},
    {"LWM: Dynamic Conversion", "Couldn't get Dynamic Conversion Funcsions",
     VARNIX_SLOT(dynaConvert)},
    {"LWM: Dynamic Request 2", "Couldn't get Dynamic Requestor Functions",
     VARNIX_SLOT(dynaRequest)},
    {"Animation Envelopes", "Couldn't get Envelops Functions", VARNIX_SLOT(envelopeFuncs)},
    {"File IO", "Couldn't get File IO Functions", VARNIX_SLOT(fileIO)},
    {"LW Image List 3", "Couldn't get Image List", VARNIX_SLOT(imageList)},
    {"Image Utility", "Couldn't get Image Utilities", VARNIX_SLOT(imageUtil)},
    {"Instance Update", "Couldn't get Instance Update Functions", VARNIX_SLOT(instUpdate)},
    {"Info Messages 2", "Couldn't get Info Messages Functions", VARNIX_SLOT(messageFuncs)},
    {"MultiThreading Utilities", "Couldn't get Mutex Functions", VARNIX_SLOT(mtUtil)},
    {"Scene Objects 4", "Couldn't get Object Functions", VARNIX_SLOT(sceneObjects)},
    {"Surface Functions 2", "Couldn't get Surface Functions", VARNIX_SLOT(surfaceFuncs)},
    {"Texture Functions 2", "Couldn't get Texture Functions", VARNIX_SLOT(textureFuncs)},
    {"LWVParmFuncs 2", "Couldn't get Variable Parameter Functions", VARNIX_SLOT(vparmFuncs)},
};

// Not requested on a render node.
const ServiceEntry interfaceSet[] = {
    {"Color Picker", "Couldn't get Color Activate Function", VARNIX_SLOT(colorPicker)},
    {"File Request 2", "Couldn't get File Request Activation Function", VARNIX_SLOT(fileActivate)},
    {"File Request", "Couldn't get File Request Function", VARNIX_SLOT(fileRequest)},
    {"File Type Pattern", "Couldn't get File Type Function", VARNIX_SLOT(fileType)},
    {"LWPanelServices", "Couldn't get Panel Functions", VARNIX_SLOT(panelFuncs)},
    {"Preview Functions", "Couldn't get Preview Functions", VARNIX_SLOT(previewFuncs)},
    {"RasterServices", "Couldn't get Raster Functions", VARNIX_SLOT(rasterFuncs)},
    {"LWShelfFuncs", "Couldn't get Shelf Functions", VARNIX_SLOT(shelfFuncs)},
    {"SurfaceEditor Functions", "Couldn't get Surface Edit Functions", VARNIX_SLOT(surfEdFuncs)},
    {"Texture Editor 2", "Couldn't get Texture Edit Functions", VARNIX_SLOT(txtrEdFuncs)},
    {"LWXPanel", "Couldn't get XPanel Functions", VARNIX_SLOT(xpanelFuncs)},
};

// Transient; the last entry is skipped on a render node.
const ServiceEntry sceneTransientSet[] = {
    {"LW Backdrop Info 2", "Couldn't get Backdrop Info", VARNIX_SLOT(backdropInfo)},
    {"LW Compositing Info", "Couldn't get Compositing Info", VARNIX_SLOT(compInfo)},
    {"LW Fog Info", "Couldn't get Fog Info", VARNIX_SLOT(fogInfo)},
    {"LW Scene Info 3", "Couldn't get Scene Info", VARNIX_SLOT(sceneInfo)},
    {"LW Time Info", "Couldn't get Time Info", VARNIX_SLOT(timeInfo)},
    {"LW Interface Info 3", "Couldn't get Interface Info", VARNIX_SLOT(interfaceInfo)},
};

// The last entry is skipped on a render node.
const ServiceEntry instanceSet[] = {
    {"LW Bone Info 3", "Couldn't get Bone Info", VARNIX_SLOT(boneInfo)},
    {"LW Camera Info 2", "Couldn't get Camera Info", VARNIX_SLOT(cameraInfo)},
    {"Global Memory", "Couldn't get Global Pool", VARNIX_SLOT(globalPool)},
    {"LW Item Info 3", "Couldn't get Item Info", VARNIX_SLOT(itemInfo)},
    {"LW Light Info 3", "Couldn't get Light Info", VARNIX_SLOT(lightInfo)},
    {"LW Object Info 4", "Couldn't get Object Info", VARNIX_SLOT(objectInfo)},
    {"LW Object Info 5", nullptr, VARNIX_SLOT(objectInfo5)},
    {"Particle Services", "Couldn't get Particle Functions", VARNIX_SLOT(psysFuncs)},
    {"LW Command Interface", "Couldn't get LW Command Interface", VARNIX_SLOT(commandFunc)},
};

#undef VARNIX_SLOT

// Services acquired (mode 1) and not yet released, in acquisition order.
class AcquiredList {
public:
    // Room for the largest set; the asserts below keep the sets within it.
    static constexpr std::size_t capacity = 16;

    void push(const ServiceEntry* entry) { entries_[count_++] = entry; }
    void forget() { count_ = 0; }

    // Releases every listed service in acquisition order and clears its slot.
    void releaseAll() {
        for (std::size_t i = 0; i < count_; ++i) {
            if (hostServices.globalFunc) hostServices.globalFunc(entries_[i]->name, GFUSE_RELEASE);
            entries_[i]->store(nullptr);
        }
        count_ = 0;
    }

private:
    std::array<const ServiceEntry*, capacity> entries_{};
    std::size_t count_ = 0;
};

static_assert(std::size(moduleSet) <= AcquiredList::capacity);
static_assert(std::size(interfaceSet) <= AcquiredList::capacity);
static_assert(std::size(instanceSet) <= AcquiredList::capacity);

AcquiredList acquiredModule;
AcquiredList acquiredInterface;
AcquiredList acquiredInstance;

// The all-zero records that stand in for the compositing and time information in the modeler.
LWCompInfo modelerCompInfo{};
LWTimeInfo modelerTimeInfo{};

// Acquires `count` entries in order into `acquired`. On the first missing required service,
// releases what this call acquired and returns its failure text.
LWError acquireSet(std::span<const ServiceEntry> set, AcquiredList& acquired) {
    for (const ServiceEntry& entry : set) {
        void* table = hostServices.globalFunc(entry.name, GFUSE_ACQUIRE);
        if (!table && entry.failure) {
            acquired.releaseAll();
            return entry.failure;
        }
        entry.store(table);
        if (table) acquired.push(&entry);
    }
    return nullptr;
}

// Fetches the first `count` transient entries. A slot keeps its previous table when the host
// offers none, so that no slot that was usable becomes null.
LWError fetchTransient(std::span<const ServiceEntry> set) {
    for (const ServiceEntry& entry : set) {
        void* table = hostServices.globalFunc(entry.name, GFUSE_TRANSIENT);
        if (!table) return entry.failure;
        entry.store(table);
    }
    return nullptr;
}

unsigned int fetchWord(const char* name, bool* present) {
    void* word = hostServices.globalFunc(name, GFUSE_TRANSIENT);
    *present = word != nullptr;
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(word));
}

void releaseModuleUser() {
    if (hostServices.moduleServiceUsers <= 0) return; // never below zero
    if (--hostServices.moduleServiceUsers > 0) return;
    acquiredModule.releaseAll();
    acquiredInterface.releaseAll();
}

void releaseSceneUser() {
    if (hostServices.sceneServiceUsers <= 0) return;
    if (--hostServices.sceneServiceUsers > 0) return;
    acquiredInstance.releaseAll();
}

// Scene transient services to fetch: "LW Interface Info 3" (the last) is skipped on a render node.
std::span<const ServiceEntry> sceneTransientServices() {
    return std::span(sceneTransientSet).first(std::size(sceneTransientSet) -
                                              (hostServices.isRenderNode ? 1 : 0));
}

} // namespace

LWError getCallbacks() {
    HostServices& s = hostServices;
    if (!s.globalFunc) return "LWPPlugin::getCallbacks() : globalFunc not initialized!";

    bool present = false;
    s.localeWord = fetchWord(LWLOCALEINFO_GLOBAL, &present);
    if (!present) return "Couldn't get Locale Info";

    const unsigned int product = fetchWord(LWPRODUCTINFO_GLOBAL, &present);
    if (!present) return "Couldn't get Product Info";
    s.product = LWINF_GETPRODUCT(product);
    s.majorVersion = LWINF_GETMAJOR(product);
    s.minorVersion = LWINF_GETMINOR(product);
    s.build = LWINF_GETBUILD(product);

    // A host without a system word is an ordinary interactive one.
    const unsigned int system = fetchWord(LWSYSTEMID_GLOBAL, &present);
    s.isModeler = (system & LWSYS_MODELER) != 0;
    s.isRenderNode = (system & LWSYS_SCREAMERNET) != 0;

    if (s.moduleServiceUsers++ > 0) return nullptr;
    // A failed acquisition gives the user back, so that the next create tries again instead of
    // finding a count above zero and null slots.
    if (LWError failure = acquireSet(moduleSet, acquiredModule)) {
        --s.moduleServiceUsers;
        return failure;
    }
    if (s.isRenderNode) return nullptr;
    if (LWError failure = acquireSet(interfaceSet, acquiredInterface)) {
        acquiredModule.releaseAll();
        --s.moduleServiceUsers;
        return failure;
    }
    return nullptr;
}

LWError acquireInstanceServices() {
    HostServices& s = hostServices;
    if (LWError failure = getCallbacks()) return failure;

    if (s.isModeler) {
        s.compInfo = &modelerCompInfo;
        s.timeInfo = &modelerTimeInfo;
        return nullptr;
    }

    // Every failure below gives back the module-set user taken above.
    if (LWError failure = fetchTransient(sceneTransientServices())) {
        releaseModuleUser();
        return failure;
    }
    if (s.sceneServiceUsers++ > 0) return nullptr;
    const std::size_t count = std::size(instanceSet) - (s.isRenderNode ? 1 : 0);
    if (LWError failure = acquireSet(std::span(instanceSet).first(count), acquiredInstance)) {
        --s.sceneServiceUsers;
        releaseModuleUser();
        return failure;
    }
    return nullptr;
}

void releaseInstanceServices() {
    releaseModuleUser();
    if (!hostServices.isModeler) releaseSceneUser();
}

LWError acquireFrameServices() {
    if (!hostServices.globalFunc) return "LWPPlugin::getCallbacks() : globalFunc not initialized!";
    return fetchTransient(sceneTransientServices());
}

void resetHostServices() {
    acquiredModule.forget();
    acquiredInterface.forget();
    acquiredInstance.forget();
    hostServices = HostServices{};
}

} // namespace varnix
