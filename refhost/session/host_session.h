// A host session: the reference host put together the way the real host runs a scene. It owns the
// scene, the service host over it, the message sink and update log, and the loaded module, and it
// keeps one live module instance for every plug-in entry of the scene whose server the module
// offers.
//
//   HostSession session(loadLws(path), path.string(), {.modulePath = module});
//   session.attachInstances();     // activate, create, load every matching entry
//   ... session.plugins() ...      // describe, flags, useItems, changeID
//   session.saveInstances();       // each instance saves back into its entry's text
//
// The module reaches the host through the service host's global function, which routes to the
// current service host: run one session at a time (the last made is the first destroyed).
// Not thread-safe; everything here runs on the host's interface thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refhost/core/host_mode.h"
#include "refhost/formats/content_directory.h"
#include "refhost/loader/handler_server.h"
#include "refhost/loader/module_library.h"
#include "refhost/messages/instance_update_log.h"
#include "refhost/messages/message_sink.h"
#include "refhost/scene/scene.h"
#include "refhost/services/service_host.h"

namespace refhost {

struct SessionOptions {
    std::string modulePath; // the module file to load (see module_path.h)
    // A module linked into this process (not owned; it must outlive the session). When set, the
    // session starts it with ModuleLibrary::inProcess instead of opening modulePath, and
    // modulePath, if not empty, only names it in messages.
    const ModuleDescriptor* inProcessModule = nullptr;
    HostMode mode = HostMode::Layout; // how the host presents itself
    std::FILE* messageEcho = nullptr; // where the module's messages are echoed; null: kept only
    // Where the scene's objects and images are looked up (`--content`); empty: the scene file's
    // folder and its parent (ContentDirectory::forScene).
    std::filesystem::path contentDirectory;
    // The host's "Temp" folder (Directory Info), where plug-ins keep scratch files such as the
    // gradient editor's snapshot, is a private folder made inside this one (empty: the system's
    // temporary folder) and removed with the session.
    std::filesystem::path tempDirectory;
};

// The content directory `options` give for the scene file `scene`.
ContentDirectory contentDirectoryOf(const SessionOptions& options,
                                    const std::filesystem::path& scene);
// Reads the scene file with its objects looked up in that content directory (loadLws).
Scene loadScene(const std::filesystem::path& scene, const SessionOptions& options);

// One plug-in entry of the scene served by the module, with its live instance.
struct AttachedPlugin {
    ItemId item = kNullItem; // the item that carries the entry; kNullItem for a scene plug-in
    std::size_t index = 0;   // position of the entry in that item's (or the scene's) list
    std::string className;
    std::string serverName;
    Instance instance; // never empty once attached
};

// The handler version the host speaks for a server class: "CustomObjHandler" 5,
// "VolumetricHandler", "PixelFilterHandler" and "ShaderHandler" 4; 0 for any other class.
int handlerVersion(std::string_view className);

class HostSession {
public:
    // Takes the scene over; `sceneFile` names it in messages (and in the scene information).
    // Loads the module at options.modulePath (or starts options.inProcessModule); throws
    // SessionError when it cannot be loaded.
    HostSession(Scene scene, std::string sceneFile, const SessionOptions& options);
    // Destroys every instance through the module before the host and the module go.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    Scene& scene() { return scene_; }
    const Scene& scene() const { return scene_; }
    const std::string& sceneFile() const { return sceneFile_; }
    ServiceHost& host() { return host_; }
    MessageSink& messages() { return messages_; }
    InstanceUpdateLog& updates() { return updates_; }
    const ModuleLibrary& module() const { return *library_; }

    // True when the module offers a handler server of that class and name.
    bool serves(std::string_view className, std::string_view serverName) const;
    // The server, activated on first use with the class's version and kept for the session.
    // Throws SessionError when the module lacks it or refuses the activation.
    const HandlerServer& server(const std::string& className, const std::string& serverName);

    // For every plug-in entry on items (objects, lights, cameras in load order) and then on the
    // scene whose server the module offers: activates the server, creates an instance (custom
    // objects get the item ID as context), loads it from the entry's saved text through the text
    // load state and records the instance in the entry. Other entries are left alone. A refused
    // create or a load that returns an error throws SessionError naming the scene file, the item
    // and the plug-in; instances made before stay attached. A Varnix instancer holding settings
    // the module does not use as stored gets one warning per setting. Runs once per session.
    void attachInstances();

    // Each instance saves through the text save state into its entry's saved text. An error
    // result or a damaged save throws SessionError naming the place; entries already saved keep
    // their new text, the failing one keeps its old text.
    void saveInstances();
    // What one instance saves through the text save state now, without touching its entry.
    // Throws SessionError as saveInstances does.
    std::string savedText(AttachedPlugin& plugin);

    // The attached plug-ins in attach order.
    const std::vector<AttachedPlugin>& plugins() const { return plugins_; }
    std::vector<AttachedPlugin>& plugins() { return plugins_; }
    // The plug-in attached for entry `index` of `item` (kNullItem: the scene), or null.
    const AttachedPlugin* find(ItemId item, std::size_t index) const;
    AttachedPlugin* find(ItemId item, std::size_t index);
    // The scene entry behind an attached plug-in.
    PluginEntry& entryOf(const AttachedPlugin& plugin);

    // Tells every instance that items were renumbered: (old, new) pairs, as the host's changeID.
    void changeIDs(const std::vector<std::pair<ItemId, ItemId>>& pairs);

    // `scene.lws: item "Cube" (0x10000000): plug-in CustomObjHandler "Varnix"` (for the scene's
    // own plug-ins: `scene.lws: scene plug-in ...`), for messages.
    std::string place(ItemId item, std::string_view className, std::string_view serverName) const;

private:
    std::vector<PluginEntry>* entriesOf(ItemId item);
    void attach(ItemId item, std::size_t index, PluginEntry& entry);
    // A host warning (through messages()) for every setting of a Varnix instancer that the module
    // does not use as loaded (setting_substitutes.h), naming the place, the setting, the value and
    // the value used instead.
    void warnOfSubstitutes(AttachedPlugin& plugin);

    std::string sceneFile_;
    Scene scene_;
    MessageSink messages_;
    InstanceUpdateLog updates_;
    ServiceHost host_; // over scene_; must outlive every instance
    std::unique_ptr<ModuleLibrary> library_;
    std::map<std::pair<std::string, std::string>, HandlerServer> servers_;
    std::vector<AttachedPlugin> plugins_; // destroyed first
    bool attached_ = false;
};

} // namespace refhost
