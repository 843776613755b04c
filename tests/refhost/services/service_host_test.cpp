// The global function: modes, withholding, words, the request record, acquire and release
// counting, and the sequence of current hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/host/lwbackdrop.h"
#include "framework/host/lwglobsrv.h"
#include "framework/host/lwrender.h"
#include "refhost/services/service_catalog.h"
#include "refhost/services/service_host.h"

namespace refhost {
namespace {

// Every service the module acquires, in its order: the words, the module set, the user-interface
// set, the per-frame transient set and the instance set.
const std::vector<std::string> kModuleSet = {"Channel Info 2",
                                             "Directory Info",
                                             "LWM: Dynamic Conversion",
                                             "LWM: Dynamic Request 2",
                                             "Animation Envelopes",
                                             "File IO",
                                             "LW Image List 3",
                                             "Image Utility",
                                             "Instance Update",
                                             "Info Messages 2",
                                             "MultiThreading Utilities",
                                             "Scene Objects 4",
                                             "Surface Functions 2",
                                             "Texture Functions 2",
                                             "LWVParmFuncs 2"};
const std::vector<std::string> kInterfaceSet = {
    "Color Picker",      "File Request 2",  "File Request",
    "File Type Pattern", "LWPanelServices", "Preview Functions",
    "RasterServices",    "LWShelfFuncs",    "SurfaceEditor Functions",
    "Texture Editor 2",  "LWXPanel"};
const std::vector<std::string> kFrameSet = {"LW Backdrop Info 2", "LW Compositing Info",
                                            "LW Fog Info",        "LW Scene Info 3",
                                            "LW Time Info",       "LW Interface Info 3"};
const std::vector<std::string> kInstanceSet = {
    "LW Bone Info 3",   "LW Camera Info 2",  "Global Memory",
    "LW Item Info 3",   "LW Light Info 3",   "LW Object Info 4",
    "LW Object Info 5", "Particle Services", "LW Command Interface"};

std::uint32_t wordOf(const char* name) {
    return static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(ServiceHost::globalFunc()(name, GFUSE_TRANSIENT)));
}

TEST(ServiceHost, LayoutServesEveryServiceTheModuleAcquires) {
    Scene scene;
    ServiceHost host(scene);
    for (const auto* set : {&kModuleSet, &kInterfaceSet, &kFrameSet, &kInstanceSet})
        for (const std::string& name : *set)
            EXPECT_NE(ServiceHost::globalFunc()(name.c_str(), GFUSE_TRANSIENT), nullptr) << name;
    EXPECT_EQ(ServiceHost::globalFunc()("No Such Service", GFUSE_TRANSIENT), nullptr);
}

struct ModeCase {
    HostMode mode;
    std::uint32_t systemId;
    std::vector<std::string> withheld; // names of the module's sets that this mode withholds
};

class ServiceHostModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ServiceHostModes, ServesWhatTheModeHasAndReportsIt) {
    const ModeCase& c = GetParam();
    Scene scene;
    ServiceHost host(scene, c.mode);
    EXPECT_EQ(wordOf(LWSYSTEMID_GLOBAL), c.systemId);
    EXPECT_EQ(wordOf(LWLOCALEINFO_GLOBAL), LWLOC_ENGLISH);
    EXPECT_EQ(LWINF_GETMAJOR(wordOf(LWPRODUCTINFO_GLOBAL)), 9u);
    EXPECT_EQ(LWINF_GETMINOR(wordOf(LWPRODUCTINFO_GLOBAL)), 6u);
    for (const auto* set : {&kModuleSet, &kInterfaceSet, &kFrameSet, &kInstanceSet}) {
        for (const std::string& name : *set) {
            bool withheld =
                std::find(c.withheld.begin(), c.withheld.end(), name) != c.withheld.end();
            EXPECT_EQ(ServiceHost::globalFunc()(name.c_str(), GFUSE_TRANSIENT) != nullptr,
                      !withheld)
                << hostModeName(c.mode) << ": " << name;
            EXPECT_EQ(host.offers(name), !withheld) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ServiceHostModes,
    ::testing::Values(
        ModeCase{HostMode::Layout, LWSYS_LAYOUT, {}},
        ModeCase{HostMode::Modeler,
                 LWSYS_MODELER,
                 {"LW Backdrop Info 2", "LW Compositing Info", "LW Fog Info", "LW Scene Info 3",
                  "LW Time Info", "LW Interface Info 3", "LW Bone Info 3", "LW Camera Info 2",
                  "LW Item Info 3", "LW Light Info 3", "LW Object Info 4", "LW Object Info 5",
                  "Particle Services", "LW Command Interface"}},
        ModeCase{HostMode::RenderNode,
                 LWSYS_SCREAMERNET,
                 {"Color Picker", "File Request 2", "File Request", "File Type Pattern",
                  "LWPanelServices", "Preview Functions", "RasterServices", "LWShelfFuncs",
                  "SurfaceEditor Functions", "Texture Editor 2", "LWXPanel", "LW Interface Info 3",
                  "LW Command Interface"}}),
    [](const auto& test) { return std::string(hostModeName(test.param.mode)); });

TEST(ServiceHost, WithheldServiceAnswersNullUntilRestored) {
    Scene scene;
    ServiceHost host(scene);
    host.withhold(LWFOGINFO_GLOBAL);
    EXPECT_EQ(ServiceHost::globalFunc()(LWFOGINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
    EXPECT_EQ(ServiceHost::globalFunc()(LWFOGINFO_GLOBAL, GFUSE_ACQUIRE), nullptr);
    EXPECT_EQ(host.acquireCount(LWFOGINFO_GLOBAL), 0);
    host.restore(LWFOGINFO_GLOBAL);
    EXPECT_NE(ServiceHost::globalFunc()(LWFOGINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
}

TEST(ServiceHost, RecordsRequestsInOrderAndCountsAcquisitions) {
    Scene scene;
    ServiceHost host(scene);
    host.withhold(LWOBJECTINFO5_GLOBAL);
    GlobalFunc* g = ServiceHost::globalFunc();
    g(LWITEMINFO_GLOBAL, GFUSE_ACQUIRE);
    g(LWITEMINFO_GLOBAL, GFUSE_ACQUIRE);
    g(LWOBJECTINFO5_GLOBAL, GFUSE_ACQUIRE);
    g(LWTIMEINFO_GLOBAL, GFUSE_TRANSIENT);
    g(LWITEMINFO_GLOBAL, GFUSE_RELEASE);
    EXPECT_EQ(host.requests(), (std::vector<ServiceRequest>{
                                   {LWITEMINFO_GLOBAL, GFUSE_ACQUIRE, true},
                                   {LWITEMINFO_GLOBAL, GFUSE_ACQUIRE, true},
                                   {LWOBJECTINFO5_GLOBAL, GFUSE_ACQUIRE, false},
                                   {LWTIMEINFO_GLOBAL, GFUSE_TRANSIENT, true},
                                   {LWITEMINFO_GLOBAL, GFUSE_RELEASE, false},
                               }));
    EXPECT_EQ(host.acquireCount(LWITEMINFO_GLOBAL), 1);
    EXPECT_EQ(host.acquireCount(LWOBJECTINFO5_GLOBAL), 0);
    EXPECT_EQ(host.acquireCount(LWTIMEINFO_GLOBAL), 0); // transient use keeps no reference
    g(LWITEMINFO_GLOBAL, GFUSE_RELEASE);
    EXPECT_TRUE(host.acquired().empty());
    EXPECT_TRUE(host.errors().empty());
}

TEST(ServiceHost, MisuseIsRecordedNotFatal) {
    Scene scene;
    ServiceHost host(scene);
    GlobalFunc* g = ServiceHost::globalFunc();
    EXPECT_EQ(g(LWCAMERAINFO_GLOBAL, GFUSE_RELEASE), nullptr); // never acquired
    EXPECT_EQ(g(LWCAMERAINFO_GLOBAL, 7), nullptr);
    EXPECT_EQ(g(nullptr, GFUSE_TRANSIENT), nullptr);
    EXPECT_EQ(host.errors(),
              (std::vector<std::string>{"release of \"LW Camera Info 2\" which is not acquired",
                                        "unknown use mode 7 for \"LW Camera Info 2\"",
                                        "null service name"}));
    EXPECT_EQ(host.acquireCount(LWCAMERAINFO_GLOBAL), 0);
}

TEST(ServiceHost, SetServiceReplacesATable) {
    Scene scene;
    ServiceHost host(scene);
    LWFogInfo fog{};
    host.setService(LWFOGINFO_GLOBAL, &fog);
    EXPECT_EQ(ServiceHost::globalFunc()(LWFOGINFO_GLOBAL, GFUSE_TRANSIENT), &fog);
    host.setService(LWFOGINFO_GLOBAL, nullptr);
    EXPECT_EQ(ServiceHost::globalFunc()(LWFOGINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
}

TEST(ServiceHost, HostsMadeInSequenceEachBecomeCurrent) {
    Scene a, b;
    EXPECT_EQ(ServiceHost::current(), nullptr);
    {
        ServiceHost first(a);
        EXPECT_EQ(ServiceHost::current(), &first);
        {
            ServiceHost second(b, HostMode::Modeler);
            EXPECT_EQ(ServiceHost::current(), &second);
            EXPECT_EQ(ServiceHost::globalFunc()(LWITEMINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
        }
        EXPECT_EQ(ServiceHost::current(), &first);
        EXPECT_NE(ServiceHost::globalFunc()(LWITEMINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
    }
    EXPECT_EQ(ServiceHost::current(), nullptr);
    // With no host the global function answers nothing, and the tables stay harmless.
    EXPECT_EQ(ServiceHost::globalFunc()(LWITEMINFO_GLOBAL, GFUSE_TRANSIENT), nullptr);
}

// Without a folder named for it, the host's temporary folder is its own: made on first use with
// no access for others, removed with the host.
TEST(ServiceHost, TheTemporaryFolderIsPrivateAndGoesWithTheHost) {
    std::filesystem::path made;
    {
        Scene scene;
        ServiceHost host(scene);
        const char* temp = host.directory("Temp");
        ASSERT_NE(temp, nullptr);
        made = temp;
        EXPECT_EQ(made.parent_path(), std::filesystem::temp_directory_path());
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all);
    }
    EXPECT_FALSE(std::filesystem::exists(made));
}

TEST(ServiceHost, DirectoryInfoAnswersTheTemporaryDirectory) {
    Scene scene;
    ServiceHost host(scene);
    auto* dir = reinterpret_cast<LWDirInfoFunc*>(
        ServiceHost::globalFunc()(LWDIRINFOFUNC_GLOBAL, GFUSE_TRANSIENT));
    ASSERT_NE(dir, nullptr);
    ASSERT_NE(dir(LWDIR_TEMP), nullptr);
    host.setDirectory(LWDIR_TEMP, "/tmp/varnix-test");
    EXPECT_STREQ(dir(LWDIR_TEMP), "/tmp/varnix-test");
    EXPECT_EQ(dir("No Such Kind"), nullptr);
    EXPECT_EQ(dir(nullptr), nullptr);
}

} // namespace
} // namespace refhost
