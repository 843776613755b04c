/*
 * Ties a loaded scene to a plug-in module for one session. Construction sets up the host and loads
 * the module; attachInstances then creates an instance for each plug-in entry the module serves
 * and feeds it the entry's saved text, and saveInstances writes the instances' state back into the
 * entries. AttachedPlugin records find their entries by item and index, so entries must keep their
 * places while attached. Loader errors and failed loads or saves are passed on as SessionError.
 */
#include "refhost/session/host_session.h"

#include <cstdint>

#include "framework/host/lwhandler.h"
#include "framework/host/lwtypes.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/loader/loader_error.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/item_label.h"
#include "refhost/session/session_error.h"
#include "refhost/session/setting_substitutes.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"

namespace refhost {
namespace {

constexpr const char* kInProcessLabel = "(the module built into this program)";

// For a custom object the pointer carries the item's id as a number and must not be dereferenced.
void* contextOf(const std::string& className, ItemId item) {
    // Custom objects are created for their item; the other handlers get no context.
    if (className == LWCUSTOMOBJ_HCLASS)
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(item));
    return nullptr;
}

// "line 57" of the scene file for line `dataLine` of an entry's data (1-based), or "line 3 of the
// plug-in data" for an entry that was not read from a file.
std::string dataPlace(const PluginEntry& entry, std::size_t dataLine) {
    if (entry.dataLine == 0) return "line " + std::to_string(dataLine) + " of the plug-in data";
    return "line " + std::to_string(entry.dataLine + dataLine - 1);
}

} // namespace

ContentDirectory contentDirectoryOf(const SessionOptions& options,
                                    const std::filesystem::path& scene) {
    return options.contentDirectory.empty() ? ContentDirectory::forScene(scene)
                                            : ContentDirectory::at(options.contentDirectory);
}

Scene loadScene(const std::filesystem::path& scene, const SessionOptions& options) {
    return loadLws(scene, contentDirectoryOf(options, scene));
}

// The zero for other classes doubles as "not supported": serves refuses them on it, so a new
// handler class must be added here before its entries can be attached.
int handlerVersion(std::string_view className) {
    if (className == LWCUSTOMOBJ_HCLASS) return LWCUSTOMOBJ_VERSION;
    if (className == LWVOLUMETRIC_HCLASS) return LWVOLUMETRIC_VERSION;
    if (className == LWPIXELFILTER_HCLASS) return LWPIXELFILTER_VERSION;
    if (className == LWSHADER_HCLASS) return LWSHADER_VERSION;
    return 0;
}

// host_ is built on the member scene_, not on the parameter, which has been moved from. The class
// must therefore declare scene_ ahead of host_, which starts at the scene's current frame.
HostSession::HostSession(Scene scene, std::string sceneFile, const SessionOptions& options)
    : sceneFile_(std::move(sceneFile)), scene_(std::move(scene)), host_(scene_, options.mode) {
    messages_.setEcho(options.messageEcho);
    host_.setSceneFile(sceneFile_);
    host_.setContentDirectory(options.contentDirectory);
    if (!options.tempDirectory.empty()) host_.usePrivateTemp(options.tempDirectory);
    try {
        if (options.inProcessModule != nullptr)
            library_ = std::make_unique<ModuleLibrary>(ModuleLibrary::inProcess(
                options.inProcessModule,
                options.modulePath.empty() ? std::string(kInProcessLabel) : options.modulePath));
        else
            library_ = std::make_unique<ModuleLibrary>(options.modulePath);
    } catch (const LoaderError& e) {
        throw SessionError(std::string("cannot load the Varnix module: ") + e.what());
    }
}

HostSession::~HostSession() {
    // The entries outlive the instances (the scene goes later): forget the pointers first.
    for (const AttachedPlugin& plugin : plugins_) {
        std::vector<PluginEntry>* entries = entriesOf(plugin.item);
        if (entries && plugin.index < entries->size()) (*entries)[plugin.index].instance = nullptr;
    }
    // Ends the instances here, while host_, scene_ and library_ still exist, whatever the order in
    // which the members are destroyed.
    plugins_.clear();
}

bool HostSession::serves(std::string_view className, std::string_view serverName) const {
    return handlerVersion(className) != 0 && library_->findServer(className, serverName);
}

// Activates a server once for its class and name; later calls get the stored one. An unserved pair
// throws before activation is tried, and a failed activation stores nothing, so a later call tries
// again.
const HandlerServer& HostSession::server(const std::string& className,
                                         const std::string& serverName) {
    auto key = std::make_pair(className, serverName);
    if (auto found = servers_.find(key); found != servers_.end()) return found->second;
    if (!serves(className, serverName))
        throw SessionError(library_->path() + ": the module offers no handler server " + className +
                           " \"" + serverName + "\"");
    try {
        HandlerServer activated = library_->activate(
            className, serverName, handlerVersion(className), ServiceHost::globalFunc());
        return servers_.emplace(std::move(key), std::move(activated)).first->second;
    } catch (const LoaderError& e) {
        throw SessionError(e.what());
    }
}

// kNullItem stands for the scene's own plug-ins. An id that the scene does not know gives null,
// which callers must test.
std::vector<PluginEntry>* HostSession::entriesOf(ItemId item) {
    if (item == kNullItem) return &scene_.plugins;
    Item* found = scene_.item(item);
    return found ? &found->plugins : nullptr;
}

PluginEntry& HostSession::entryOf(const AttachedPlugin& plugin) {
    std::vector<PluginEntry>* entries = entriesOf(plugin.item);
    if (!entries || plugin.index >= entries->size())
        throw SessionError(place(plugin.item, plugin.className, plugin.serverName) +
                           ": the plug-in entry is gone");
    return (*entries)[plugin.index];
}

const AttachedPlugin* HostSession::find(ItemId item, std::size_t index) const {
    for (const AttachedPlugin& plugin : plugins_)
        if (plugin.item == item && plugin.index == index) return &plugin;
    return nullptr;
}

AttachedPlugin* HostSession::find(ItemId item, std::size_t index) {
    for (AttachedPlugin& plugin : plugins_)
        if (plugin.item == item && plugin.index == index) return &plugin;
    return nullptr;
}

std::string HostSession::place(ItemId item, std::string_view className,
                               std::string_view serverName) const {
    std::string text = sceneFile_ + ": ";
    if (item == kNullItem) {
        text += "scene plug-in ";
    } else {
        const Item* found = scene_.item(item);
        text += "item \"" + (found ? found->name : std::string("?")) + "\" (" + formatItemId(item) +
                "): plug-in ";
    }
    text.append(className).append(" \"").append(serverName).append("\"");
    return text;
}

// An entry the module does not serve is left as it is, without a message. Otherwise the instance
// is created, loaded and checked, and only then joins plugins_; an exception before that discards
// the local plugin and leaves entry.instance untouched.
void HostSession::attach(ItemId item, std::size_t index, PluginEntry& entry) {
    if (!serves(entry.className, entry.serverName)) return;
    const std::string where = place(item, entry.className, entry.serverName);
    AttachedPlugin plugin{item, index, entry.className, entry.serverName, {}};
    try {
        plugin.instance =
            server(entry.className, entry.serverName).create(contextOf(entry.className, item));
    } catch (const std::exception& e) {
        throw SessionError(where + ": " + e.what());
    }
    // A fault in the text is refused before the module sees it (a broken block structure) or
    // after it read it (a bad value): either way the command fails and nothing is applied, where
    // the module alone would fall back to defaults without a word.
    TextLoadState state(entry.savedData);
    const auto refuse = [&](std::size_t dataLine, const std::string& reason) {
        throw SessionError(where + ": " + dataPlace(entry, dataLine) + ": " + reason);
    };
    if (const auto& fault = state.fault()) refuse(state.lineAt(fault->offset), fault->reason);
    const LWError error = plugin.instance.load(state.state());
    // Asked again since load may have run into a bad value. It comes before the module's own error
    // because a fault carries its offset, while for error there is only the reader's current line.
    if (const auto& fault = state.fault()) refuse(state.lineAt(fault->offset), fault->reason);
    if (error) refuse(state.line(), error);
    entry.instance = plugin.instance.get();
    plugins_.push_back(std::move(plugin));
    warnOfSubstitutes(plugins_.back());
}

// Reads the settings back by saving the fresh instance and decoding that text, so the warnings
// speak of what the module holds, not of what the scene file said. Other servers are passed over.
void HostSession::warnOfSubstitutes(AttachedPlugin& plugin) {
    if (plugin.className != kInstancerServerClass || plugin.serverName != kVarnixServerName) return;
    const std::string where = place(plugin.item, plugin.className, plugin.serverName);
    InstancerSettings stored;
    try {
        stored = decodeInstancerSettings(savedText(plugin));
    } catch (const SessionError& e) {
        throw SessionError(where + ": the loaded settings cannot be read back: " + e.what());
    }
    for (const SettingSubstitute& s : settingSubstitutes(stored)) {
        const std::string line = where + ": " + s.describe();
        messages_.record(MessageKind::Warning, nullptr, line.c_str(), nullptr);
    }
}

void HostSession::attachInstances() {
    if (attached_) throw SessionError(sceneFile_ + ": the plug-ins are attached already");
    // Set before the loops, so a run that throws halfway cannot be repeated and attach the first
    // entries twice.
    attached_ = true;
    for (ItemType type : {ItemType::Object, ItemType::Light, ItemType::Camera}) {
        for (const std::unique_ptr<Item>& item : scene_.items(type)) {
            for (std::size_t i = 0; i < item->plugins.size(); ++i)
                attach(item->id, i, item->plugins[i]);
        }
    }
    for (std::size_t i = 0; i < scene_.plugins.size(); ++i)
        attach(kNullItem, i, scene_.plugins[i]);
}

std::string HostSession::savedText(AttachedPlugin& plugin) {
    const std::string where = place(plugin.item, plugin.className, plugin.serverName);
    TextSaveState state;
    // The module's own error is looked at first. ok is asked after finish, so trouble that finish
    // runs into is reported too.
    if (LWError error = plugin.instance.save(state.state()))
        throw SessionError(where + ": saving failed: " + error);
    std::string text = state.finish();
    if (!state.ok()) throw SessionError(where + ": saving failed: " + state.error());
    return text;
}

// Entries without an instance keep their text. If one save throws, the entries handled before it
// already hold new text and the rest still hold the old.
void HostSession::saveInstances() {
    for (AttachedPlugin& plugin : plugins_)
        entryOf(plugin).savedData = savedText(plugin);
}

// Builds the flat list handed to changeID: old id, new id, and so on, closed by a pair of nulls.
// Two pairs give 2 * 2 + 2 = 6 elements, the size reserved. The instances get the same list in
// turn, and it lives just for this call.
void HostSession::changeIDs(const std::vector<std::pair<ItemId, ItemId>>& pairs) {
    std::vector<LWItemID> list;
    list.reserve(pairs.size() * 2 + 2);
    for (const auto& [from, to] : pairs) {
        list.push_back(reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(from)));
        list.push_back(reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(to)));
    }
    list.push_back(LWITEM_NULL);
    list.push_back(LWITEM_NULL);
    for (AttachedPlugin& plugin : plugins_)
        plugin.instance.changeID(list.data());
}

} // namespace refhost
