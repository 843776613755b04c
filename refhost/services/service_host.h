// The reference host's global function: service tables handed out by name, over one scene.
//
//   Scene scene = builder.build();
//   ServiceHost host(scene);                  // Layout; becomes the current host
//   GlobalFunc* global = ServiceHost::globalFunc();
//   auto* items = static_cast<LWItemInfo*>(global(LWITEMINFO_GLOBAL, GFUSE_ACQUIRE));
//
// The host's global function and the functions of its tables are plain C function pointers
// without user data, so they reach the host through the *current host*: a module-wide pointer that
// a ServiceHost sets when it is constructed and puts back (to the host that was current before it)
// when it is destroyed. It is the reference host's only global. Hosts are meant to be created and
// destroyed in sequence (last made, first destroyed); with no current host the global function
// answers null for every name and the table functions answer null or zero.
//
// Modes: Layout offers every service; the modeler withholds the scene, time and item services the
// real modeler lacks; a render node withholds the user-interface services (service_catalog.h lists
// both). Any further service can be withheld by name for a test.
//
// Threading: construct, configure and destroy on one thread. The global function and the record
// queries are locked and may be called from any thread; the item, object, mesh and camera tables
// only read the scene and may run on render threads concurrently, as long as nobody changes the
// scene or the host's time meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host/lwtypes.h"
#include "refhost/core/host_mode.h"
#include "refhost/scene/scene.h"
#include "refhost/services/private_temp_folder.h"
#include "refhost/textures/scene_content.h"

namespace refhost {

class ParticleServices;

class FrozenMotion;
class FrozenSurfaces;
class HostRecords;
class MutexGroups;
class PanelHost;
class FileIoService;

// One call of the global function, in call order.
struct ServiceRequest {
    std::string name;
    int mode = GFUSE_TRANSIENT;
    bool served = false; // a table (or word) was handed out

    friend bool operator==(const ServiceRequest&, const ServiceRequest&) = default;
};

class ServiceHost {
public:
    // Makes the answer to one service name. Called under the host's lock, on every request, so
    // data records can be refreshed from the scene before they are handed out.
    using Provider = std::function<void*(ServiceHost& host)>;

    // The host serves `scene`, which must outlive it (non-owning). The current time starts at
    // the scene's current frame.
    explicit ServiceHost(Scene& scene, HostMode mode = HostMode::Layout);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    // The current host, or null.
    static ServiceHost* current();
    // The function handed to a module's activations: routes to the current host's request().
    static GlobalFunc* globalFunc();

    Scene& scene() { return *scene_; }
    const Scene& scene() const { return *scene_; }
    HostMode mode() const { return mode_; }

    // --- Time ------------------------------------------------------------------------------
    // Seconds; time = frame / frames per second.
    double time() const { return time_; }
    int frame() const { return frame_; }
    // Moves to `frame` (also the scene's current frame).
    void setFrame(int frame);
    // Moves to `seconds` (a time between frames, e.g. a motion-blur pass); the frame becomes the
    // nearest whole frame.
    void setTime(double seconds);

    // --- Motion fixed for a render pass ----------------------------------------------------------
    // While set, item information answers the items' axes and world positions at the frozen
    // motion's time from it instead of evaluating their motion again (the same answers). The
    // renderer sets it for each pass once the handlers have seen the pass's time, and clears it
    // before the scene may change again; null: nothing frozen. Not owned.
    void setFrozenMotion(const FrozenMotion* motion) { frozenMotion_.store(motion); }
    const FrozenMotion* frozenMotion() const { return frozenMotion_.load(); }
    // The same for the scene's surfaces: while set, the surface functions and the host's own
    // shading answer channels, options and textures from it (the same answers).
    void setFrozenSurfaces(const FrozenSurfaces* surfaces) { frozenSurfaces_.store(surfaces); }
    const FrozenSurfaces* frozenSurfaces() const { return frozenSurfaces_.load(); }

    // --- Scene file names, as the scene information reports them ----------------------------
    // `path` empty: an unsaved scene (no file name, name "Untitled").
    void setSceneFile(const std::string& path);
    const std::string& sceneName() const { return sceneName_; }
    const std::string& sceneFile() const { return sceneFile_; }
    // Where images are looked up (SceneContent::contentDirectory); empty: the default.
    void setContentDirectory(const std::filesystem::path& folder) { contentDirectory_ = folder; }
    // The scene, its file and its content directory, as textures look up their content.
    SceneContent content() const { return {scene_, sceneFile_, contentDirectory_}; }

    // --- What is served ----------------------------------------------------------------------
    // Withheld services answer null in every mode (a host without them).
    void withhold(const std::string& name);
    void restore(const std::string& name);
    // True when a request for `name` would be answered with a table or word.
    bool offers(std::string_view name) const;
    // Replaces (or adds) the table of `name` with a fixed pointer owned by the caller; later
    // issues and tests plug their own tables in this way. Null removes the service.
    void setService(const std::string& name, void* table);
    void setProvider(const std::string& name, Provider provider);

    // What the global function does: records the request, then answers the table (or word) of
    // `name`, or null when the mode or a test withholds it or the host has no such service.
    // Acquire counts the service; release lowers the count, and releasing a service that is not
    // acquired is recorded as an error (nothing else happens). A bad mode is recorded as an
    // error and answered null.
    void* request(const char* name, int mode);

    // --- Records for tests ---------------------------------------------------------------------
    std::vector<ServiceRequest> requests() const;
    void clearRequests();
    // Outstanding acquisitions of `name` (acquires minus releases).
    int acquireCount(std::string_view name) const;
    // Services still acquired, with their counts.
    std::map<std::string, int> acquired() const;
    // Misuse of the global function, in order: "release of \"X\" which is not acquired",
    // "unknown use mode 7 for \"X\"", "null service name".
    std::vector<std::string> errors() const;

    // --- Used by the service tables -----------------------------------------------------------
    HostRecords& records() { return *records_; }
    MutexGroups& mutexGroups() { return *mutexGroups_; }
    // The classic panels, rasters and colour picker answers ("LWPanelServices", "Color Picker").
    PanelHost& panels() { return *panels_; }
    // The files opened through "File IO".
    FileIoService& fileIo() { return *fileIo_; }
    // The directory of a kind ("Temp", ...) as "Directory Info" answers it; empty for none.
    // "Temp" starts as a private folder inside the system's temporary folder (made on first use,
    // removed with the host: private_temp_folder.h); usePrivateTemp moves that folder's base,
    // setDirectory names a directory exactly (an empty path: none).
    void setDirectory(const std::string& kind, const std::string& path);
    void usePrivateTemp(const std::filesystem::path& base);
    const char* directory(const std::string& kind) const;

private:
    Scene* scene_;
    HostMode mode_;
    double time_ = 0.0;
    int frame_ = 0;
    std::string sceneName_ = "Untitled";
    std::string sceneFile_;
    std::filesystem::path contentDirectory_;
    std::map<std::string, std::string> directories_;
    std::unique_ptr<PrivateTempFolder> privateTemp_; // "Temp" unless set exactly

    // Recursive: providers run under the lock and may read the host's own locked state.
    mutable std::recursive_mutex mutex_;
    std::map<std::string, Provider, std::less<>> providers_;
    std::set<std::string, std::less<>> withheld_;
    std::vector<ServiceRequest> requests_;
    std::map<std::string, int, std::less<>> acquired_;
    std::vector<std::string> errors_;

    std::unique_ptr<HostRecords> records_;
    std::unique_ptr<MutexGroups> mutexGroups_;
    std::atomic<const FrozenMotion*> frozenMotion_{nullptr};
    std::atomic<const FrozenSurfaces*> frozenSurfaces_{nullptr};
    std::unique_ptr<ParticleServices> particles_;
    std::unique_ptr<PanelHost> panels_;
    std::unique_ptr<FileIoService> fileIo_;
    ServiceHost* previous_ = nullptr;
};

} // namespace refhost
