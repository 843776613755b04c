// Activation, create/destroy with their service counts, evaluate routing and the sibling walk.
#include "framework/host/lwraytrace.h"
#include "framework/lwp_dispatch.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

namespace varnix {
namespace {

// Records which virtual a dispatcher reached.
std::string reached;

// Returns 1.5 where the derived class's evaluateOther returns 2.5, so the result as well as the
// record tells which method ran. The space after each recorded word keeps repeated calls apart:
// two calls would read "evaluate evaluate ".
class RecordingVolumetric : public LWPVolumetric {
public:
    explicit RecordingVolumetric(void* context) : LWPVolumetric(context) {}
    const char* name() const override { return "Varnix"; }
    double evaluate(LWVolumeAccess*) override {
        reached += "evaluate ";
        return 1.5;
    }
};

// Overrides the second method as well. Next to its base class it shows both sides of the routing:
// what is reached with an override and what is reached without one.
class OtherOverridingVolumetric : public RecordingVolumetric {
public:
    using RecordingVolumetric::RecordingVolumetric;
    double evaluateOther(LWVolumeAccess*) override {
        reached += "evaluateOther ";
        return 2.5;
    }
};

// Overrides all three evaluate methods, so the record shows the dispatcher's own choice.
class RecordingShader : public LWPShader {
public:
    explicit RecordingShader(void* context) : LWPShader(context) {}
    const char* name() const override { return "Varnix"; }
    void evaluate(LWShaderAccess*) override { reached += "evaluate "; }
    void evaluateSpecial(LWShaderAccess*) override { reached += "evaluateSpecial "; }
    void evaluateShadow(LWShaderAccess*) override { reached += "evaluateShadow "; }
};

// Overrides only evaluate, so the record shows where the inherited evaluateSpecial and
// evaluateShadow end up.
class DefaultShader : public LWPShader {
public:
    explicit DefaultShader(void* context) : LWPShader(context) {}
    const char* name() const override { return "Varnix"; }
    void evaluate(LWShaderAccess*) override { reached += "evaluate "; }
};

// Never finishes construction. The context picks the exception: null throws std::bad_alloc,
// anything else throws PluginException with its own text.
class FailingConstruction : public LWPPixelFilter {
public:
    explicit FailingConstruction(void* context) : LWPPixelFilter(context) {
        if (context == nullptr) throw std::bad_alloc();
        throw PluginException("HardStack Full!");
    }
    const char* name() const override { return "Varnix"; }
};

class CustomObject : public LWPCustomObject {
public:
    explicit CustomObject(LWItemID item) : LWPCustomObject(item) {}
    const char* name() const override { return "Varnix"; }
};

class DispatchTest : public ::testing::Test {
protected:
    // `reached` and `hostServices` are globals that outlive a test, while the fake host is new for
    // each one. The service function is set directly because most tests here create handlers
    // without activating them first. A test that takes services must also give them back, or the
    // counts in the next test start too high.
    void SetUp() override {
        reached.clear();
        hostServices.globalFunc = test::FakeHost::global();
    }
    test::FakeHost host;
};

TEST_F(DispatchTest, VolumetricEvaluateRoutesByTheColourFlag) {
    struct Case {
        int flags;
        bool overridesOther;
        const char* reaches;
        double result;
    };
    // Only the colour flag decides. Adding the ray-trace flag to it changes nothing, and any flags
    // without it, even none, go to evaluateOther. Without an override the default calls evaluate,
    // so the result is 1.5 again.
    const Case cases[] = {
        {LWVEF_COLOR, false, "evaluate ", 1.5},
        {LWVEF_COLOR | LWVEF_RAYTRACE, true, "evaluate ", 1.5},
        {LWVEF_OPACITY, true, "evaluateOther ", 2.5},
        {LWVEF_OPACITY, false, "evaluate ", 1.5}, // the default evaluateOther ends in evaluate
        {0, true, "evaluateOther ", 2.5},
    };
    for (const Case& c : cases) {
        reached.clear();
        RecordingVolumetric plain(nullptr);
        OtherOverridingVolumetric other(nullptr);
        LWPPlugin* plugin = c.overridesOther ? &other : static_cast<LWPPlugin*>(&plain);
        LWVolumeAccess access{};
        access.flags = c.flags;
        EXPECT_EQ(volumetricEvaluateDispatch(plugin, &access), c.result) << c.flags;
        EXPECT_EQ(reached, c.reaches) << c.flags;
    }
}

// The object id is looked at before the flags: a shadow ray on the special object still reaches
// evaluateSpecial, not evaluateShadow.
TEST_F(DispatchTest, ShaderEvaluateRoutesBySpecialObjectThenShadowFlag) {
    const auto special = reinterpret_cast<LWItemID>(std::uintptr_t{0x10007FFF});
    const auto ordinary = reinterpret_cast<LWItemID>(std::uintptr_t{0x10000001});
    struct Case {
        LWItemID objID;
        int flags;
        const char* overridden;
        const char* defaults;
    };
    const Case cases[] = {
        {ordinary, 0, "evaluate ", "evaluate "},
        {ordinary, LWRT_SHADOW, "evaluateShadow ", "evaluate "},
        {special, 0, "evaluateSpecial ", "evaluate "},
        {special, LWRT_SHADOW, "evaluateSpecial ", "evaluate "},
    };
    for (const Case& c : cases) {
        LWShaderAccess access{};
        access.objID = c.objID;
        access.flags = c.flags;
        RecordingShader recording(nullptr);
        reached.clear();
        shaderEvaluateDispatch(&recording, &access);
        EXPECT_EQ(reached, c.overridden);
        // The same access again on a shader with the inherited defaults. Each of the four routes
        // must end in exactly one call of evaluate.
        DefaultShader defaults(nullptr);
        reached.clear();
        shaderEvaluateDispatch(&defaults, &access);
        EXPECT_EQ(reached, c.defaults);
    }
}

// The services are shared by all instances and counted. The first destroy takes the count from 2
// to 1 and must release nothing, because the second instance still uses them; the next one takes
// it to 0 and releases them.
TEST_F(DispatchTest, TwoCreatesAndOneDestroyKeepTheServicesTheSecondReleasesThem) {
    LWError error = nullptr;
    LWInstance first = createHandler<RecordingVolumetric>(nullptr, nullptr, &error);
    LWInstance second = createHandler<RecordingVolumetric>(nullptr, nullptr, &error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(hostServices.moduleServiceUsers, 2);
    EXPECT_EQ(hostServices.sceneServiceUsers, 2);

    destroyDispatch(first);
    EXPECT_TRUE(host.namesWithMode(GFUSE_RELEASE).empty());
    EXPECT_NE(hostServices.itemInfo, nullptr);
    destroyDispatch(second);
    EXPECT_FALSE(host.namesWithMode(GFUSE_RELEASE).empty());
    // The pointer is cleared as well as released, so nothing keeps using a service that has been
    // handed back.
    EXPECT_EQ(hostServices.itemInfo, nullptr);
}

TEST_F(DispatchTest, DestroyOfANullInstanceStillReleases) {
    LWError error = nullptr;
    LWInstance instance = createHandler<RecordingVolumetric>(nullptr, nullptr, &error);
    ASSERT_NE(instance, nullptr);
    // The host hands back null for the instance: the services are still given back.
    destroyDispatch(nullptr);
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
    EXPECT_EQ(hostServices.itemInfo, nullptr);
    // destroyDispatch was given null and so could not delete the plug-in. The test still owns it
    // and deletes it here.
    delete pluginOf(instance);
}

// The error text leaves out the "LW " with which the service's name starts. The count must be back
// at 0 although the create failed part-way, since no instance exists that could be destroyed later
// to give the services back.
TEST_F(DispatchTest, CreateReportsAMissingServiceThroughItsErrorArgument) {
    host.withheld.insert("LW Fog Info");
    LWError error = nullptr;
    EXPECT_EQ(createHandler<RecordingVolumetric>(nullptr, nullptr, &error), nullptr);
    EXPECT_STREQ(error, "Couldn't get Fog Info");
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
}

// A constructor that throws leaves no instance, so the host will not call destroy for it.
// createHandler itself has to catch the exception, show a message and give back the services it
// took.
TEST_F(DispatchTest, FailedConstructionReturnsNullShowsTheFailureAndGivesTheServicesBack) {
    int context = 0;
    struct Case {
        void* context;
        const char* shown;
    };
    for (const Case& c :
         {Case{&context, "HardStack Full!"}, Case{nullptr, "Out of memory! Argh!"}}) {
        host.messages.clear();
        // This flag is global, so it is reset for each row: had something set it earlier, the
        // message could be held back. Clearing the list above makes the count of one message apply
        // to this row alone.
        messagesSuppressed = false;
        LWError error = nullptr;
        EXPECT_EQ(createHandler<FailingConstruction>(nullptr, c.context, &error), nullptr);
        EXPECT_EQ(hostServices.moduleServiceUsers, 0);
        EXPECT_EQ(hostServices.itemInfo, nullptr);
        ASSERT_EQ(host.messages.size(), 1u);
        // The text of a PluginException is shown as it stands, while std::bad_alloc gets a fixed
        // message.
        EXPECT_EQ(host.messages[0].second, c.shown);
    }
}

TEST_F(DispatchTest, ModelerAndRenderNodeCreatesSucceed) {
    // Each instance is destroyed before the next round, so both systems start with a count of 0
    // and the check at the end covers one create and one destroy.
    for (unsigned int system : {LWSYS_MODELER, LWSYS_SCREAMERNET}) {
        host.systemWord = system;
        LWError error = nullptr;
        LWInstance instance = createHandler<RecordingVolumetric>(nullptr, nullptr, &error);
        EXPECT_NE(instance, nullptr) << system;
        EXPECT_EQ(error, nullptr);
        destroyDispatch(instance);
        EXPECT_EQ(hostServices.moduleServiceUsers, 0);
    }
}

TEST_F(DispatchTest, CustomObjectReceivesItsItemAsContext) {
    const auto item = reinterpret_cast<LWItemID>(std::uintptr_t{0x10000002});
    LWError error = nullptr;
    LWInstance instance = createHandler<CustomObject>(nullptr, item, &error);
    ASSERT_NE(instance, nullptr);
    // The item id passed through the host's untyped context argument must come out unchanged,
    // since it tells the handler which item it sits on.
    EXPECT_EQ(pluginOf(instance)->context(), item);
    destroyDispatch(instance);
}

TEST_F(DispatchTest, DescribeDefaultsToTheName) {
    RecordingVolumetric plugin(nullptr);
    EXPECT_STREQ(describeDispatch(&plugin), "Varnix");
    const LWItemID* none = useItemsDispatch(&plugin);
    // Using no items is reported as a list that holds just the terminator, not as a null pointer,
    // so a caller can walk it without a special case.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], LWITEM_NULL);
}

// The frame services are fetched anew at each new time. If one is withheld, the call returns an
// error text naming it; otherwise it returns null.
TEST_F(DispatchTest, NewTimeFailsWithTheFirstMissingFrameService) {
    RecordingVolumetric plugin(nullptr);
    host.withheld.insert("LW Compositing Info");
    EXPECT_STREQ(newTimeDispatch(&plugin, 3, 0.1), "Couldn't get Compositing Info");
    host.withheld.clear();
    // Drops the requests recorded during the failed call, so the list below holds those of the
    // successful one alone. That list fixes the names, their version suffixes and the order.
    host.clearRecords();
    EXPECT_EQ(newTimeDispatch(&plugin, 3, 0.1), nullptr);
    EXPECT_EQ(host.namesWithMode(GFUSE_TRANSIENT),
              (std::vector<std::string>{"LW Backdrop Info 2", "LW Compositing Info", "LW Fog Info",
                                        "LW Scene Info 3", "LW Time Info", "LW Interface Info 3"}));
}

TEST_F(DispatchTest, ActivationChecksTheVersionAndFillsTheTables) {
    LWInstanceFuncs inst{};
    LWRenderFuncs rend{};
    LWItemFuncs item{};
    LWVolumetricHandler record{&inst, &item, &rend, nullptr, nullptr};
    // Undoes what SetUp stored, so the checks can tell whether activation itself sets the service
    // function.
    hostServices.globalFunc = nullptr;

    // A refused version must leave everything as it was: the tables stay empty and the service
    // function stays null. Volumetric handlers take version 4, so 3 is turned down.
    EXPECT_EQ(activateHandler<RecordingVolumetric>(3, test::FakeHost::global(), &record),
              AFUNC_BADVERSION);
    EXPECT_EQ(inst.create, nullptr);
    EXPECT_EQ(record.evaluate, nullptr);
    EXPECT_EQ(hostServices.globalFunc, nullptr);

    EXPECT_EQ(activateHandler<RecordingVolumetric>(4, test::FakeHost::global(), &record), AFUNC_OK);
    EXPECT_EQ(hostServices.globalFunc, test::FakeHost::global());
    EXPECT_NE(inst.create, nullptr);
    EXPECT_EQ(inst.destroy, destroyDispatch);
    EXPECT_EQ(inst.descln, describeDispatch);
    EXPECT_EQ(item.changeID, changeIDDispatch);
    EXPECT_EQ(rend.newTime, newTimeDispatch);
    EXPECT_EQ(record.evaluate, volumetricEvaluateDispatch);
    EXPECT_EQ(record.flags, volumetricFlagsDispatch);

    // Without an item table the rest is still filled.
    LWCustomObjHandler custom{&inst, nullptr, &rend, nullptr, nullptr};
    // Custom objects need version 5, so the number that suited the volumetric handler is refused
    // here. The accepted version belongs to the handler class and is not shared by the module.
    EXPECT_EQ(activateHandler<CustomObject>(4, test::FakeHost::global(), &custom),
              AFUNC_BADVERSION);
    EXPECT_EQ(activateHandler<CustomObject>(5, test::FakeHost::global(), &custom), AFUNC_OK);
    EXPECT_EQ(custom.evaluate, customObjectEvaluateDispatch);

    // The interface entry has no table to fill, so null is passed for it and the version is the
    // only thing that decides. Here 4 is accepted and 5 refused.
    EXPECT_EQ(activateInterfaceVersionOnly(5, test::FakeHost::global(), nullptr), AFUNC_BADVERSION);
    EXPECT_EQ(activateInterfaceVersionOnly(4, test::FakeHost::global(), nullptr), AFUNC_OK);
}

TEST_F(DispatchTest, SiblingWalkFindsVarnixEntriesAndTheirDisabledFlag) {
    // The scan is called without any handler having been created, so the test takes the services
    // itself. The matching release at the end brings the shared count back down for later tests.
    ASSERT_EQ(acquireInstanceServices(), nullptr);
    host.serversItem = LWITEM_NULL;
    host.serversClass = "PixelFilterHandler";
    struct Case {
        std::vector<test::ServerEntry> servers;
        VarnixServerScan expected;
    };
    // The expected values are found, first disabled, any disabled and any enabled. Names must
    // match exactly: "varnix" and "Varnix " with a trailing space don't count. "First" means the
    // first Varnix entry, so an "Other" before it is ignored: enabled then disabled gives true,
    // false, true, true. The hidden flag has no effect on the result.
    const Case cases[] = {
        {{}, {false, false, false, false}},
        {{{"Other", 0}, {"varnix", 0}, {"Varnix ", 0}}, {false, false, false, false}},
        {{{"Varnix", LWSRVF_DISABLED}, {"Varnix", 0}}, {true, true, true, true}},
        {{{"Other", 0}, {"Varnix", 0}, {"Varnix", LWSRVF_DISABLED}}, {true, false, true, true}},
        {{{"Varnix", LWSRVF_DISABLED | LWSRVF_HIDDEN}}, {true, true, true, false}},
        {{{"Varnix", LWSRVF_HIDDEN}}, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        host.servers = c.servers;
        const VarnixServerScan scan = scanVarnixServers(LWITEM_NULL, "PixelFilterHandler");
        EXPECT_EQ(scan.found, c.expected.found);
        EXPECT_EQ(scan.firstDisabled, c.expected.firstDisabled);
        EXPECT_EQ(scan.anyDisabled, c.expected.anyDisabled);
        EXPECT_EQ(scan.anyEnabled, c.expected.anyEnabled);
    }
    // Another class on the same item lists nothing.
    EXPECT_FALSE(scanVarnixServers(LWITEM_NULL, "VolumetricHandler").found);
    releaseInstanceServices();
}

} // namespace
} // namespace varnix
