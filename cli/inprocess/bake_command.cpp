// `varnix bake` runs the module in-process (see inprocess_session.cpp for why this part of the
// tool links module code): the instances come from the module's own distribution, and every
// instance shows the object items the renderer would clone for it.
#include "cli/inprocess/bake_command.h"

#include "cli/command_errors.h"
#include "cli/inprocess/bake_output.h"
#include "cli/inprocess/baked_object.h"
#include "cli/inprocess/inprocess_session.h"
#include "cli/shared_options.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "instancer/ostrel_instance_object.h"
#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/formats/object_items.h"
#include "refhost/textures/image_store.h"
#include "refhost/textures/scene_content.h"

namespace cli {

namespace {

struct BakeArguments {
    std::string scene;
    std::string output;
    std::optional<int> frame;
    std::string content;
};

// One baked instancer: which plug-in entry it replaces, and the object that stands in for it.
struct BakedInstancer {
    refhost::ItemId item = refhost::kNullItem;
    std::size_t entry = 0; // the plug-in's position in the item's list
    std::string itemName;
    std::shared_ptr<refhost::ObjectMesh> mesh; // null when the instancer renders nothing
};

// Every instancer's instances as geometry, after checking the polygon count.
std::vector<BakedInstancer> bakeInstancers(refhost::HostSession& session,
                                           const std::string& scene) {
    struct Planned {
        SessionInstancer who;
        InstancerInstances instances;
        std::vector<std::vector<refhost::ItemId>> objects;
    };
    BakedObjectBuilder counter(session.scene(), session.host().time());
    std::vector<Planned> planned;
    std::size_t polygons = 0;
    for (const SessionInstancer& who : enabledInstancers(session)) {
        Planned& p = planned.emplace_back();
        p.who = who;
        // What the renderer shows: nothing for an item with a disabled Varnix entry.
        if (who.object->disabledOnItem()) continue;
        p.objects = clonedObjects(*who.object);
        p.instances = readInstances(session, who);
        p.instances.forEach([&](std::uint64_t, std::int32_t representative, std::uintptr_t,
                                const varnix::InstanceNode&) {
            polygons += counter.polygonsOf(p.objects[static_cast<std::size_t>(representative)]);
        });
        if (polygons > kBakePolygonLimit)
            throw std::runtime_error(
                scene + ": the instances make more than " + std::to_string(kBakePolygonLimit) +
                " polygons; bake writes at most that many (up to " +
                session.place(who.item, who.plugin->className, who.plugin->serverName) + ")");
    }

    // Instances keep the colours the tint shaders give them as they render.
    const InstanceTints tints(session);
    std::vector<BakedInstancer> baked;
    for (Planned& p : planned) {
        BakedInstancer& b = baked.emplace_back();
        b.item = p.who.item;
        b.entry = p.who.plugin->index;
        b.itemName = session.scene().item(p.who.item)->name;
        BakedObjectBuilder builder(session.scene(), session.host().time(), &tints);
        try {
            p.instances.forEach([&](std::uint64_t, std::int32_t representative, std::uintptr_t,
                                    const varnix::InstanceNode& node) {
                builder.addInstance(p.objects[static_cast<std::size_t>(representative)], node);
            });
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(
                session.place(p.who.item, p.who.plugin->className, p.who.plugin->serverName) +
                ": " + e.what());
        }
        if (builder.polygonCount() > 0)
            b.mesh = std::make_shared<refhost::ObjectMesh>(builder.take());
    }
    return baked;
}

// "<output stem>_<item name>.lwo", made unique among the bake's objects.
std::string bakedFileName(const std::string& stem, const std::string& itemName,
                          std::set<std::string>& taken) {
    const std::string base = fileSafeName(stem + "_" + itemName);
    std::string name = base + ".lwo";
    for (int n = 2; !taken.insert(name).second; ++n)
        name = base + "_" + std::to_string(n) + ".lwo";
    return name;
}

void run(const BakeArguments& a, const std::string& modulePath) {
    const std::filesystem::path output(a.output);
    if (output.filename().empty())
        throw std::runtime_error(a.output + ": the output must name a scene file");
    std::vector<BakedInstancer> baked;
    {
        const std::unique_ptr<refhost::HostSession> session =
            startInProcessSession(a.scene, a.frame, modulePath, "bake", a.content);
        baked = bakeInstancers(*session, a.scene);
    }

    // The scene as its file has it, without the baked plug-ins, with the baked objects added;
    // read from the same content directory as the session.
    const refhost::ContentDirectory content = a.content.empty()
                                                  ? refhost::ContentDirectory::forScene(a.scene)
                                                  : refhost::ContentDirectory::at(a.content);
    refhost::Scene scene = refhost::loadLws(a.scene, content);
    std::map<refhost::ItemId, std::vector<std::size_t>> removed;
    for (const BakedInstancer& b : baked)
        removed[b.item].push_back(b.entry);
    for (auto& [item, entries] : removed) {
        std::vector<refhost::PluginEntry>& plugins = scene.item(item)->plugins;
        std::sort(entries.rbegin(), entries.rend());
        for (std::size_t entry : entries)
            plugins.erase(plugins.begin() + static_cast<std::ptrdiff_t>(entry));
    }

    // The images the scene's objects name, where the original scene finds them; only a file that
    // really reads as an image is carried (an object may name any file as a clip).
    std::map<std::string, std::filesystem::path> imageFiles;
    for (const std::unique_ptr<refhost::Item>& item : scene.items(refhost::ItemType::Object)) {
        if (!item->object.mesh) continue;
        const refhost::ContentDirectory folders =
            refhost::imageSearchFolders({&scene, a.scene, a.content}, item.get());
        for (const refhost::ImageClip& clip : item->object.mesh->clips)
            if (!clip.stillImage.empty() && !imageFiles.count(clip.stillImage))
                if (auto file = folders.find(clip.stillImage))
                    if (refhost::ImageStore::global().imageAt(*file))
                        imageFiles.emplace(clip.stillImage, *file);
    }

    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    const refhost::ContentDirectoryLoader original(content);
    ObjectPathPlanner planner(original, folder);
    std::vector<OutputFile> files;
    for (const std::unique_ptr<refhost::Item>& item : scene.items(refhost::ItemType::Object))
        if (!item->object.filePath.empty())
            item->object.filePath = planner.relocate(item->object.filePath, files);
    const auto carryImages = [&](const refhost::ObjectMesh& mesh) {
        for (const refhost::ImageClip& clip : mesh.clips) {
            const auto found = imageFiles.find(clip.stillImage);
            if (found != imageFiles.end()) planner.carryImage(found->first, found->second, files);
        }
    };
    for (const std::unique_ptr<refhost::Item>& item : scene.items(refhost::ItemType::Object))
        if (item->object.mesh) carryImages(*item->object.mesh);
    for (const BakedInstancer& b : baked)
        if (b.mesh) carryImages(*b.mesh);

    std::set<std::string> taken;
    for (const BakedInstancer& b : baked) {
        if (!b.mesh) continue;
        const std::string file = bakedFileName(output.stem().string(), b.itemName, taken);
        const std::vector<std::uint8_t> written = refhost::writeLwo2(*b.mesh);
        std::string bytes(written.begin(), written.end());
        // Never over a file already there (the scene's own objects among them).
        refuseToReplace(folder / file, bytes, files, "the baked object of \"" + b.itemName + "\"");
        refhost::Item& added =
            scene.addObject(refhost::objectItemName(*b.mesh, 1, file), b.mesh, 1);
        added.object.filePath = file;
        files.push_back({folder / file, std::move(bytes)});
    }
    files.push_back({output, refhost::writeLws(scene)}); // last: a scene only once its objects are
    writeAll(files);
}

} // namespace

void addBakeCommand(CLI::App& app, const std::string& modulePath) {
    auto arguments = std::make_shared<BakeArguments>();
    CLI::App* bake = app.add_subcommand(
        "bake", "Write the scene with every instance turned into real geometry: one object per "
                "enabled Varnix instancer (beside the output scene) holds its instances' "
                "polygons and takes the instancer plug-in's place; the instancer's item stays. "
                "Refuses to write more than 4,000,000 polygons (runs the module built into the "
                "tool)");
    bake->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    bake->add_option("-o,--output", arguments->output, "The scene file to write (.lws)")
        ->required();
    bake->add_option("--frame", arguments->frame, "The frame (default: the scene's)");
    addContentOption(*bake, arguments->content);
    bake->callback(
        [arguments, &modulePath] { runSubcommand([&] { run(*arguments, modulePath); }); });
}

} // namespace cli
