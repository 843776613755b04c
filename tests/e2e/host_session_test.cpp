// A host session over real scene files: which entries get instances, what the instances answer,
// saving back into the entries, and failures that name the scene file, the item and the plug-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/host/lwtypes.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"
#include "refhost/session/instancer_settings.h"
#include "refhost/session/module_path.h"
#include "refhost/session/session_error.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path kSettingsScene = kTestData / "scenes" / "varnix_settings.lws";

HostSession openScene(const std::filesystem::path& path) {
    return HostSession(loadLws(path), path.string(), moduleOptions());
}

TEST(HostSession, AttachesEveryVarnixEntryAndLeavesTheOthers) {
    HostSession session(loadLws(kTestData / "samples" / "move_x.lws"), "move_x.lws",
                        moduleOptions());
    session.attachInstances();
    EXPECT_TRUE(session.plugins().empty()); // light and camera handlers are not the module's
    for (const auto& light : session.scene().items(ItemType::Light))
        for (const PluginEntry& entry : light->plugins)
            EXPECT_EQ(entry.instance, nullptr);

    HostSession varnix(loadLws(kSettingsScene), kSettingsScene.string(), moduleOptions());
    varnix.attachInstances();
    const ItemId spawner = varnix.scene().findByName("Spawner")->id;
    struct Expected {
        ItemId item;
        std::size_t index;
        const char* className;
        unsigned int flags;
    };
    const Expected expected[] = {{spawner, 0, "CustomObjHandler", 0u},
                                 {spawner, 1, "CustomObjHandler", 0u},
                                 {kNullItem, 0, "VolumetricHandler", 7u},
                                 {kNullItem, 1, "PixelFilterHandler", 0xC0000000u}};
    ASSERT_EQ(varnix.plugins().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const AttachedPlugin& plugin = varnix.plugins()[i];
        SCOPED_TRACE(expected[i].className);
        EXPECT_EQ(plugin.item, expected[i].item);
        EXPECT_EQ(plugin.index, expected[i].index);
        EXPECT_EQ(plugin.className, expected[i].className);
        EXPECT_EQ(plugin.instance.flags(), expected[i].flags);
        EXPECT_EQ(varnix.entryOf(plugin).instance, plugin.instance.get());
    }
    // The disabled instancer exists like the enabled one (disabling only stops its rendering).
    EXPECT_FALSE(varnix.scene().item(spawner)->plugins[1].enabled);
    EXPECT_STREQ(varnix.plugins()[0].instance.describe(), "Varnix: simple_cube, simple_cube");
    const LWItemID* used = varnix.plugins()[0].instance.useItems();
    EXPECT_TRUE(used == nullptr || used[0] == LWITEM_NULL);
}

TEST(HostSession, RenumberedItemsReachTheInstancers) {
    HostSession session = openScene(kSettingsScene);
    session.attachInstances();
    const ItemId cube = session.scene().findByName("simple_cube")->id;
    const ItemId target = session.scene().findByName("Target")->id;
    session.changeIDs({{cube, target}});
    EXPECT_STREQ(session.plugins()[0].instance.describe(), "Varnix: Target, Target");
}

TEST(HostSession, SavingWritesEachInstanceBackIntoItsEntry) {
    HostSession session = openScene(kSettingsScene);
    PluginEntry& entry = session.scene().findByName("Spawner")->plugins[0];
    const InstancerSettings before = decodeInstancerSettings(entry.savedData);
    session.attachInstances();
    entry.savedData.clear();
    session.saveInstances();
    EXPECT_EQ(decodeInstancerSettings(entry.savedData), before);
    EXPECT_EQ(before.entries.size(), 2u);
    EXPECT_EQ(before.seed, 777);
    EXPECT_THAT(session.scene().plugins[0].savedData, HasSubstr("SHAD"));
}

TEST(HostSession, FailuresNameTheFileTheItemAndThePlugin) {
    SceneBuilder b;
    b.null("Spawner").plugin("CustomObjHandler", "Varnix", "{ EMIT\n  1229870166\n  1\n}\n");
    HostSession session(b.build(), "broken.lws", moduleOptions());
    try {
        session.attachInstances();
        FAIL() << "a text without \"PLUG\" was accepted";
    } catch (const SessionError& e) {
        EXPECT_THAT(e.what(), HasSubstr("broken.lws: item \"Spawner\" (0x10000000): plug-in "
                                        "CustomObjHandler \"Varnix\""));
        EXPECT_THAT(e.what(), HasSubstr("ERROR: Plugin could not load data!"));
    }

    SessionOptions options = moduleOptions();
    options.modulePath = "/no/such/varnix.so";
    try {
        HostSession missing(Scene{}, "any.lws", options);
        FAIL() << "a missing module was loaded";
    } catch (const SessionError& e) {
        EXPECT_THAT(e.what(), HasSubstr("/no/such/varnix.so"));
    }
}

TEST(ModulePath, OptionThenEnvironmentThenBuiltDefault) {
    ::unsetenv(kModuleEnvironmentVariable);
    EXPECT_EQ(resolveModulePath("", "built.so"), "built.so");
    ::setenv(kModuleEnvironmentVariable, "env.so", 1);
    EXPECT_EQ(resolveModulePath("", "built.so"), "env.so");
    EXPECT_EQ(resolveModulePath("option.so", "built.so"), "option.so");
    ::setenv(kModuleEnvironmentVariable, "", 1);
    EXPECT_EQ(resolveModulePath("", "built.so"), "built.so");
    ::unsetenv(kModuleEnvironmentVariable);
}

} // namespace
} // namespace refhost::e2e
