// Acquisition order, counting, release and every failure text of the host services.
#include "framework/host_services.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnix {
namespace {

using Names = std::vector<std::string>;

const Names wordServices = {"Locale Info", "Product Info", "System ID"};
const Names moduleSet = {"Channel Info 2",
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
const Names interfaceSet = {"Color Picker",      "File Request 2",  "File Request",
                            "File Type Pattern", "LWPanelServices", "Preview Functions",
                            "RasterServices",    "LWShelfFuncs",    "SurfaceEditor Functions",
                            "Texture Editor 2",  "LWXPanel"};
const Names sceneTransient = {"LW Backdrop Info 2", "LW Compositing Info", "LW Fog Info",
                              "LW Scene Info 3",    "LW Time Info",        "LW Interface Info 3"};
const Names instanceSet = {"LW Bone Info 3",   "LW Camera Info 2",  "Global Memory",
                           "LW Item Info 3",   "LW Light Info 3",   "LW Object Info 4",
                           "LW Object Info 5", "Particle Services", "LW Command Interface"};

Names concat(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Names without(Names names, const std::string& name) {
    std::erase(names, name);
    return names;
}

class HostServicesTest : public ::testing::Test {
protected:
    void SetUp() override { hostServices.globalFunc = test::FakeHost::global(); }
    test::FakeHost host;
};

TEST_F(HostServicesTest, FirstAcquisitionAsksForEveryServiceInOrder) {
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT), concat({wordServices, sceneTransient}));
    EXPECT_EQ(host.namesWithMode(GFUSE_ACQUIRE), concat({moduleSet, interfaceSet, instanceSet}));
    EXPECT_EQ(hostServices.moduleServiceUsers, 1);
    EXPECT_EQ(hostServices.sceneServiceUsers, 1);
    EXPECT_NE(hostServices.itemInfo, nullptr);
    EXPECT_NE(hostServices.xpanelFuncs, nullptr);
    EXPECT_NE(hostServices.commandFunc, nullptr);
}

TEST_F(HostServicesTest, HostWordsAreDecoded) {
    host.productWord = 0x00930A51u;
    ASSERT_EQ(getCallbacks(), nullptr);
    EXPECT_EQ(hostServices.product, 1u);
    EXPECT_EQ(hostServices.majorVersion, 9u);
    EXPECT_EQ(hostServices.minorVersion, 3u);
    EXPECT_EQ(hostServices.build, 0xA5u);
    EXPECT_FALSE(hostServices.isModeler);
    EXPECT_FALSE(hostServices.isRenderNode);
}

TEST_F(HostServicesTest, TwoUsersOneReleaseKeepsServicesTheLastReleasesInAcquisitionOrder) {
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    host.clearRecords();
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    // The second user only refreshes the transient services.
    EXPECT_EQ(host.namesWithMode(GFUSE_ACQUIRE), Names{});
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT), concat({wordServices, sceneTransient}));

    host.clearRecords();
    releaseInstanceServices();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_NE(hostServices.itemInfo, nullptr);

    releaseInstanceServices();
    EXPECT_EQ(host.namesWithMode(GFUSE_RELEASE), concat({moduleSet, interfaceSet, instanceSet}));
    EXPECT_EQ(hostServices.itemInfo, nullptr);
    EXPECT_EQ(hostServices.mtUtil, nullptr);
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
    EXPECT_EQ(hostServices.sceneServiceUsers, 0);

    host.clearRecords();
    releaseInstanceServices(); // an unbalanced release changes nothing
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
}

TEST_F(HostServicesTest, RenderNodeAsksForNoInterfaceServiceAndNeedsNone) {
    host.systemWord = LWSYS_SCREAMERNET;
    for (const std::string& name : interfaceSet)
        host.withheld.insert(name);
    host.withheld.insert("LW Interface Info 3");
    host.withheld.insert("LW Command Interface");

    ASSERT_EQ(acquireInstanceServices(), nullptr);
    EXPECT_TRUE(hostServices.isRenderNode);
    EXPECT_EQ(host.namesWithMode(GFUSE_ACQUIRE),
              concat({moduleSet, without(instanceSet, "LW Command Interface")}));
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT),
              concat({wordServices, without(sceneTransient, "LW Interface Info 3")}));
    ASSERT_EQ(acquireFrameServices(), nullptr);

    host.clearRecords();
    releaseInstanceServices();
    EXPECT_EQ(host.namesWithMode(GFUSE_RELEASE),
              concat({moduleSet, without(instanceSet, "LW Command Interface")}));
}

TEST_F(HostServicesTest, ModelerAsksForNoSceneServiceAndReadsTimeZero) {
    host.systemWord = LWSYS_MODELER;
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    EXPECT_TRUE(hostServices.isModeler);
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT), wordServices);
    EXPECT_EQ(host.namesWithMode(GFUSE_ACQUIRE), concat({moduleSet, interfaceSet}));
    ASSERT_NE(hostServices.timeInfo, nullptr);
    EXPECT_EQ(hostServices.timeInfo->time, 0.0);
    EXPECT_EQ(hostServices.timeInfo->frame, 0);
    ASSERT_NE(hostServices.compInfo, nullptr);
    EXPECT_EQ(hostServices.compInfo->bg, nullptr);
    EXPECT_EQ(hostServices.itemInfo, nullptr);

    host.clearRecords();
    releaseInstanceServices();
    EXPECT_EQ(host.namesWithMode(GFUSE_RELEASE), concat({moduleSet, interfaceSet}));
}

TEST_F(HostServicesTest, OptionalServicesMayBeMissing) {
    host.withheld = {"LW Object Info 5", "System ID"};
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    EXPECT_EQ(hostServices.objectInfo5, nullptr);
    host.clearRecords();
    releaseInstanceServices();
    EXPECT_EQ(host.namesWithMode(GFUSE_RELEASE),
              concat({moduleSet, interfaceSet, without(instanceSet, "LW Object Info 5")}));
}

TEST_F(HostServicesTest, WithoutGlobalFunctionNothingIsAcquired) {
    hostServices.globalFunc = nullptr;
    EXPECT_STREQ(acquireInstanceServices(),
                 "LWPPlugin::getCallbacks() : globalFunc not initialized!");
    EXPECT_STREQ(acquireFrameServices(), "LWPPlugin::getCallbacks() : globalFunc not initialized!");
    EXPECT_TRUE(host.calls.empty());
}

struct MissingService {
    const char* service;
    const char* failure;
};

class MissingServiceTest : public ::testing::TestWithParam<MissingService> {};

// A missing service ends the acquisition with its text, gives back what that acquisition took,
// and the next attempt, with the service back, succeeds from scratch.
TEST_P(MissingServiceTest, FailsWithItsTextAndLeavesNothingAcquired) {
    test::FakeHost host;
    hostServices.globalFunc = test::FakeHost::global();
    host.withheld.insert(GetParam().service);

    EXPECT_STREQ(acquireInstanceServices(), GetParam().failure);
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
    EXPECT_EQ(hostServices.sceneServiceUsers, 0);
    EXPECT_EQ(hostServices.itemInfo, nullptr);
    EXPECT_EQ(hostServices.mtUtil, nullptr);
    Names taken = host.namesWithMode(GFUSE_ACQUIRE);
    std::erase(taken, std::string(GetParam().service));
    Names released = host.namesWithMode(GFUSE_RELEASE);
    std::sort(taken.begin(), taken.end());
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, taken);

    host.withheld.clear();
    host.clearRecords();
    EXPECT_EQ(acquireInstanceServices(), nullptr);
    EXPECT_EQ(host.namesWithMode(GFUSE_ACQUIRE), concat({moduleSet, interfaceSet, instanceSet}));
}

const MissingService missingServices[] = {
    {"Locale Info", "Couldn't get Locale Info"},
    {"Product Info", "Couldn't get Product Info"},
    {"Channel Info 2", "Couldn't get Channel Info"},
    {"Directory Info", "Couldn't get Directory Info"},
    {"LWM: Dynamic Conversion", "Couldn't get Dynamic Conversion Funcsions"},
    {"LWM: Dynamic Request 2", "Couldn't get Dynamic Requestor Functions"},
    {"Animation Envelopes", "Couldn't get Envelops Functions"},
    {"File IO", "Couldn't get File IO Functions"},
    {"LW Image List 3", "Couldn't get Image List"},
    {"Image Utility", "Couldn't get Image Utilities"},
    {"Instance Update", "Couldn't get Instance Update Functions"},
    {"Info Messages 2", "Couldn't get Info Messages Functions"},
    {"MultiThreading Utilities", "Couldn't get Mutex Functions"},
    {"Scene Objects 4", "Couldn't get Object Functions"},
    {"Surface Functions 2", "Couldn't get Surface Functions"},
    {"Texture Functions 2", "Couldn't get Texture Functions"},
    {"LWVParmFuncs 2", "Couldn't get Variable Parameter Functions"},
    {"Color Picker", "Couldn't get Color Activate Function"},
    {"File Request 2", "Couldn't get File Request Activation Function"},
    {"File Request", "Couldn't get File Request Function"},
    {"File Type Pattern", "Couldn't get File Type Function"},
    {"LWPanelServices", "Couldn't get Panel Functions"},
    {"Preview Functions", "Couldn't get Preview Functions"},
    {"RasterServices", "Couldn't get Raster Functions"},
    {"LWShelfFuncs", "Couldn't get Shelf Functions"},
    {"SurfaceEditor Functions", "Couldn't get Surface Edit Functions"},
    {"Texture Editor 2", "Couldn't get Texture Edit Functions"},
    {"LWXPanel", "Couldn't get XPanel Functions"},
    {"LW Backdrop Info 2", "Couldn't get Backdrop Info"},
    {"LW Compositing Info", "Couldn't get Compositing Info"},
    {"LW Fog Info", "Couldn't get Fog Info"},
    {"LW Scene Info 3", "Couldn't get Scene Info"},
    {"LW Time Info", "Couldn't get Time Info"},
    {"LW Interface Info 3", "Couldn't get Interface Info"},
    {"LW Bone Info 3", "Couldn't get Bone Info"},
    {"LW Camera Info 2", "Couldn't get Camera Info"},
    {"Global Memory", "Couldn't get Global Pool"},
    {"LW Item Info 3", "Couldn't get Item Info"},
    {"LW Light Info 3", "Couldn't get Light Info"},
    {"LW Object Info 4", "Couldn't get Object Info"},
    {"Particle Services", "Couldn't get Particle Functions"},
    {"LW Command Interface", "Couldn't get LW Command Interface"},
};

INSTANTIATE_TEST_SUITE_P(EveryRequiredService, MissingServiceTest,
                         ::testing::ValuesIn(missingServices));

TEST_F(HostServicesTest, FrameServicesAreFetchedAgainAndReportTheirFailure) {
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    host.clearRecords();
    ASSERT_EQ(acquireFrameServices(), nullptr);
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT), sceneTransient);
    host.withheld.insert("LW Scene Info 3");
    EXPECT_STREQ(acquireFrameServices(), "Couldn't get Scene Info");
    EXPECT_NE(hostServices.sceneInfo, nullptr); // the previous table stays usable
    releaseInstanceServices();
}

} // namespace
} // namespace varnix
