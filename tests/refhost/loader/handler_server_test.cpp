// Driving a handler server's instances: every callback reaches the module through the tables its
// activation filled, persistence runs through the host's load and save states, and create's
// failure text comes back to the caller.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/loader/loader_error.h"
#include "refhost/loader/module_library.h"
#include "refhost/state/binary_load_state.h"
#include "refhost/state/binary_save_state.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"
#include "tests/refhost/loader/probe_host.h"

namespace refhost::test {
namespace {

using ::testing::HasSubstr;

LWItemID item(std::uintptr_t id) {
    return reinterpret_cast<LWItemID>(id);
}

class ProbeServer : public ::testing::Test {
protected:
    MessageSink messages;
    InstanceUpdateLog updates;
    ModuleLibrary lib{PROBE_GOOD_PATH};
    HandlerServer custom = lib.activate("CustomObjHandler", "Probe", 5, probeGlobal);
};

TEST_F(ProbeServer, RoutesEveryCallbackToItsInstance) {
    Instance inst = custom.create(item(0x10000001));
    EXPECT_EQ(inst.kind(), HandlerKind::CustomObject);
    EXPECT_STREQ(inst.describe(),
                 "value=4 label= inits=0 cleanups=0 frame=-1 evaluates=0"); // priv came back

    EXPECT_EQ(inst.init(LWINIT_RENDER), nullptr);
    EXPECT_EQ(inst.newTime(12, 0.5), nullptr);
    inst.evaluateCustomObject(nullptr);
    inst.evaluateCustomObject(nullptr);
    inst.cleanup();
    EXPECT_EQ(inst.flags(), 0x5u);
    EXPECT_STREQ(inst.describe(), "value=4 label= inits=1 cleanups=1 frame=12 evaluates=2");
    EXPECT_STREQ(inst.newTime(-1, 0.0), "Probe: negative frame");

    const LWItemID* used = inst.useItems();
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used[0], item(0x10000001));
    EXPECT_EQ(used[1], LWITEM_NULL);
    const LWItemID pairs[] = {item(0x10000001), item(0x10000007), LWITEM_NULL, LWITEM_NULL};
    inst.changeID(pairs);
    EXPECT_EQ(inst.useItems()[0], item(0x10000007));

    // The module reached the host's services through the global function it was activated with.
    ASSERT_EQ(updates.requests().size(), 1u);
    EXPECT_EQ(updates.requests()[0].serverClass, "CustomObjHandler");
    EXPECT_EQ(updates.requests()[0].instance, inst.get());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].line1, "Probe");
    EXPECT_EQ(messages.messages()[0].line2, "created");

    EXPECT_THROW(inst.evaluateVolume(nullptr), LoaderError); // not a volumetric instance
}

TEST_F(ProbeServer, LoadsSavesAndCopiesThroughTheHostStates) {
    Instance a = custom.create();
    TextLoadState text("{ VALU 17 }\n{ JUNK 1 2 }\n{ LABL \"two words\" }\n");
    EXPECT_EQ(a.load(text.state()), nullptr);
    EXPECT_THAT(a.describe(), HasSubstr("value=17 label=two words "));

    TextSaveState saved;
    EXPECT_EQ(a.save(saved.state()), nullptr);
    EXPECT_EQ(saved.finish(), "{ VALU 17 }\n{ LABL \"two words\" }\n");

    // The same data through the object-file encoding into a second instance.
    BinarySaveState bytes;
    EXPECT_EQ(a.save(bytes.state()), nullptr);
    Instance b = custom.create();
    BinaryLoadState bytesIn(bytes.finish());
    EXPECT_EQ(b.load(bytesIn.state()), nullptr);
    EXPECT_THAT(b.describe(), HasSubstr("value=17 label=two words "));

    Instance c = custom.create();
    EXPECT_EQ(c.copyFrom(a), nullptr);
    EXPECT_THAT(c.describe(), HasSubstr("value=17 label=two words "));

    TextLoadState empty("");
    EXPECT_STREQ(c.load(empty.state()), "Probe found no data");

    HandlerServer volume = lib.activate("VolumetricHandler", "Probe", 4, probeGlobal);
    Instance v = volume.create();
    EXPECT_THROW(v.copyFrom(a), LoaderError); // instances of different servers
}

TEST_F(ProbeServer, ACreateFailureCarriesTheModulesTextAndDestroysNothing) {
    try {
        custom.create(reinterpret_cast<void*>(0xBAD));
        FAIL() << "create succeeded";
    } catch (const LoaderError& e) {
        EXPECT_THAT(e.what(), HasSubstr("CustomObjHandler \"Probe\""));
        EXPECT_THAT(e.what(), HasSubstr("Probe refuses this context"));
    }
    for (const auto& m : messages.messages()) EXPECT_NE(m.line2, "destroy(null)");
}

TEST_F(ProbeServer, VolumetricInstancesEvaluateWithTheirOwnSignature) {
    HandlerServer volume = lib.activate("VolumetricHandler", "Probe", 4, probeGlobal);
    EXPECT_EQ(volume.kind(), HandlerKind::Volumetric);
    Instance v = volume.create();
    EXPECT_EQ(v.evaluateVolume(nullptr), 2.5);
    EXPECT_EQ(v.flags(), 0x7u);
    EXPECT_THROW(v.evaluateCustomObject(nullptr), LoaderError);
}

TEST_F(ProbeServer, AWithheldItemTableLeavesTheItemCallbacksOut) {
    HandlerServer noItems =
        lib.activate("CustomObjHandler", "Probe", 5, probeGlobal, ItemTable::Withhold);
    EXPECT_EQ(noItems.itemFuncs(), nullptr);
    EXPECT_NE(custom.itemFuncs(), nullptr);
    Instance inst = noItems.create(item(0x10000001));
    EXPECT_EQ(inst.useItems(), nullptr);
}

TEST_F(ProbeServer, EmptyAndMovedInstancesRefuseCalls) {
    Instance a = custom.create();
    Instance b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_THROW(a.describe(), LoaderError);
    EXPECT_NE(b.describe(), nullptr);
    b.reset();
    EXPECT_THROW(b.flags(), LoaderError);
}

} // namespace
} // namespace refhost::test
