// The module's own server table as the host reads it through `_mod_descrip`.
#include "framework/host/lwhandler.h"
#include "framework/host_services.h"
#include "framework/module_descriptor.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <string>

namespace varnix {
namespace {

// The order matters beyond this test: the activation test below picks its servers by index.
TEST(ModuleServers, SixServersInRegistrationOrderThenANullRecord) {
    struct Expected {
        const char* className;
        int version;
    };
    // The versions are not uniform: CustomObjHandler takes 5 where the others take 4, so each row
    // carries its own.
    const Expected expected[] = {
        {"VolumetricHandler", 4},  {"PixelFilterHandler", 4}, {"CustomObjHandler", 5},
        {"CustomObjInterface", 4}, {"ShaderHandler", 4},      {"ShaderInterface", 4},
    };
    const ServerRecord* records = _mod_descrip.serverDefs;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Stops the test on a null name, since building a std::string from null is undefined.
        ASSERT_NE(records[i].className, nullptr) << i;
        EXPECT_EQ(std::string(records[i].className), expected[i].className) << i;
        EXPECT_STREQ(records[i].name, "Varnix");
        EXPECT_EQ(records[i].tagInfo, nullptr);
        ASSERT_NE(records[i].activate, nullptr);
        // A version other than the accepted one is refused before anything is read or filled.
        EXPECT_EQ(records[i].activate(expected[i].version + 1, nullptr, nullptr, nullptr),
                  AFUNC_BADVERSION);
    }
    // The record after the last server, index 6, must be null in all four fields checked here.
    const ServerRecord& end = records[std::size(expected)];
    EXPECT_EQ(end.className, nullptr);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.activate, nullptr);
    EXPECT_EQ(end.tagInfo, nullptr);
}

TEST(ModuleServers, DescriptorWords) {
    EXPECT_EQ(_mod_descrip.sysSync, 0x04121994u);
    EXPECT_EQ(_mod_descrip.sysVersion, 3u);
    EXPECT_EQ(_mod_descrip.sysMachine, 0x300u);
    EXPECT_EQ(_mod_descrip.startup(), reinterpret_cast<void*>(4));
}

// The host's path: activate a server of the table, create an instance through the filled
// tables, ask its flags and description, destroy it.
template <class Record>
void createThroughTable(const ServerRecord& server, int version, unsigned int flags) {
    // The tables start zeroed, so a non-null create further down can only come from the
    // activation. The record only points to them, so they have to live as long as it is used.
    LWInstanceFuncs inst{};
    LWItemFuncs item{};
    LWRenderFuncs rend{};
    Record record{&inst, &item, &rend, nullptr, nullptr};
    // A failed ASSERT leaves this helper only; the calling test goes on to its next server.
    ASSERT_EQ(server.activate(version, test::FakeHost::global(), &record, nullptr), AFUNC_OK);
    ASSERT_NE(inst.create, nullptr);
    LWError error = nullptr;
    LWInstance instance = inst.create(nullptr, nullptr, &error);
    ASSERT_NE(instance, nullptr) << (error ? error : "");
    EXPECT_EQ(record.flags(instance), flags) << server.className;
    EXPECT_STREQ(inst.descln(instance), "Varnix");
    inst.destroy(instance);
    // Destroying the instance must bring the user count back to zero, so a handler that keeps its
    // hold on the module services fails here.
    EXPECT_EQ(hostServices.moduleServiceUsers, 0);
}

TEST(ModuleServers, TableActivationsCreateAndDestroyTheirHandlers) {
    test::FakeHost host;
    const ServerRecord* records = _mod_descrip.serverDefs;
    // Indexes 0, 1 and 4 are the volumetric, pixel filter and shader handlers in the order checked
    // above. The record type must match the server, because activation gets it as an untyped
    // pointer and the compiler cannot catch a mismatch.
    createThroughTable<LWVolumetricHandler>(records[0], 4, 7u);
    createThroughTable<LWPixelFilterHandler>(records[1], 4, 0xC0000000u);
    createThroughTable<LWShaderHandler>(records[4], 4, 0u);
}

} // namespace
} // namespace varnix
