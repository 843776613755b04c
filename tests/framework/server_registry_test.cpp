#include "framework/server_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace varnix {
namespace {

int activateNothing(int, GlobalFunc*, void*, void*) { return AFUNC_OK; }

bool isNullRecord(const ServerRecord& r) {
    return !r.className && !r.name && !r.activate && !r.tagInfo;
}

TEST(ServerTable, DuplicateClassAndNameIsRefusedAndLeavesOneRecord) {
    ServerTable table;
    EXPECT_TRUE(table.registerServer("CustomObjHandler", "Varnix", activateNothing));
    EXPECT_FALSE(table.registerServer("CustomObjHandler", "Varnix", activateNothing));
    EXPECT_TRUE(table.registerServer("CustomObjInterface", "Varnix", activateNothing));
    EXPECT_EQ(table.count(), 2u);
    EXPECT_TRUE(isNullRecord(table.records()[2]));
}

TEST(ServerTable, FullTableRefusesTheNextServerAndKeepsItsEndRecord) {
    ServerTable table;
    static std::string names[ServerTable::capacity + 1];
    for (std::size_t i = 0; i <= ServerTable::capacity; ++i) names[i] = "S" + std::to_string(i);
    for (std::size_t i = 0; i < ServerTable::capacity; ++i)
        ASSERT_TRUE(table.registerServer("ShaderHandler", names[i].c_str(), activateNothing));
    EXPECT_FALSE(table.registerServer("ShaderHandler", names[ServerTable::capacity].c_str(),
                                      activateNothing));
    EXPECT_EQ(table.count(), ServerTable::capacity);
    EXPECT_TRUE(isNullRecord(table.records()[ServerTable::capacity]));
}

}  // namespace
}  // namespace varnix
