// The instancer's servers in the module's table and its handler activation.
#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "framework/server_registry.h"
#include "instancer/ostrel_instance_object.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_states.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace varnix {
namespace {

const ServerRecord* findServer(const char* className) {
    ServerTable& table = moduleServers();
    for (std::size_t i = 0; i < table.count(); ++i) {
        const ServerRecord& record = table.records()[i];
        if (std::strcmp(record.className, className) == 0) return &record;
    }
    return nullptr;
}

void* unusedService(const char*, int) {
    return nullptr;
}

TEST(InstancerServer, HandlerAndInterfaceAreRegisteredAsVarnix) {
    const ServerRecord* handler = findServer(LWCUSTOMOBJ_HCLASS);
    const ServerRecord* panel = findServer(LWCUSTOMOBJ_ICLASS);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(handler->name, "Varnix");
    EXPECT_STREQ(panel->name, "Varnix");
    EXPECT_LT(handler, panel); // the interface follows its handler
    EXPECT_EQ(handler->tagInfo, nullptr);
}

TEST(InstancerServer, ActivationAcceptsVersion5Only) {
    ActivateFunc* activate = findServer(LWCUSTOMOBJ_HCLASS)->activate;
    LWInstanceFuncs inst{};
    LWItemFuncs item{};
    LWRenderFuncs rend{};
    LWCustomObjHandler record{&inst, &item, &rend, nullptr, nullptr};

    EXPECT_EQ(activate(4, unusedService, &record, nullptr), AFUNC_BADVERSION);
    EXPECT_EQ(inst.create, nullptr);
    EXPECT_EQ(record.evaluate, nullptr);

    EXPECT_EQ(activate(LWCUSTOMOBJ_VERSION, unusedService, &record, nullptr), AFUNC_OK);
    EXPECT_NE(inst.create, nullptr);
    EXPECT_NE(inst.destroy, nullptr);
    EXPECT_NE(inst.load, nullptr);
    EXPECT_NE(inst.save, nullptr);
    EXPECT_NE(inst.copy, nullptr);
    EXPECT_NE(inst.descln, nullptr);
    EXPECT_NE(item.changeID, nullptr);
    EXPECT_NE(item.useItems, nullptr);
    EXPECT_NE(rend.newTime, nullptr);
    EXPECT_NE(record.evaluate, nullptr);
    EXPECT_NE(record.flags, nullptr);
}

// The host's callbacks, as the activation filled them, reach the instancer's own operations. The
// object is made directly: creating it through the host's create needs the full set of host
// services.
TEST(InstancerServer, HostCallbacksReachTheInstancer) {
    test::FakeHost host;
    host.fillSceneSlots({{test::itemId(0x10000000), "Rock"}});
    LWInstanceFuncs inst{};
    LWItemFuncs item{};
    LWRenderFuncs rend{};
    LWCustomObjHandler record{&inst, &item, &rend, nullptr, nullptr};
    ASSERT_EQ(findServer(LWCUSTOMOBJ_HCLASS)->activate(5, unusedService, &record, nullptr),
              AFUNC_OK);

    OstrelInstanceObject from(test::itemId(0x10000001));
    OstrelInstanceObject to(test::itemId(0x10000002));
    from.representatives[0].object = test::itemId(0x10000000);
    from.representatives.resize(2);
    // Instances travel through the host as LWPPlugin pointers.
    LWInstance fromInstance = static_cast<LWPPlugin*>(&from);
    LWInstance toInstance = static_cast<LWPPlugin*>(&to);

    EXPECT_STREQ(inst.descln(fromInstance), "Varnix: Rock, ");
    EXPECT_EQ(inst.copy(toInstance, fromInstance), nullptr);
    EXPECT_EQ(to.representatives.size(), 2u);
    EXPECT_EQ(record.flags(toInstance), 0u);

    const LWItemID pairs[] = {test::itemId(0x10000000), test::itemId(0x10000004), LWITEM_NULL,
                              LWITEM_NULL};
    item.changeID(toInstance, pairs);
    EXPECT_EQ(to.representatives[0].object, test::itemId(0x10000004));

    test::MemoryBlock damaged;
    damaged.addChild("PLUG").addChild("EMOB").appendI4(0x454D4F42);
    test::MemoryLoadState state(damaged);
    EXPECT_NE(inst.load(toInstance, state.state()), nullptr);
    EXPECT_EQ(to.representatives.size(), 2u);
}

TEST(InstancerServer, InterfaceActivationChecksItsVersion) {
    ActivateFunc* activate = findServer(LWCUSTOMOBJ_ICLASS)->activate;
    LWInterface record{};
    EXPECT_EQ(activate(5, unusedService, &record, nullptr), AFUNC_BADVERSION);
    EXPECT_EQ(activate(LWINTERFACE_VERSION, unusedService, &record, nullptr), AFUNC_OK);
    EXPECT_EQ(record.options, nullptr);
}

} // namespace
} // namespace varnix
