// The object-file encoding: exact bytes as LWO2 sub-chunks lay them out, and malformed data that
// must end in short reads, never in a read outside the data.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/refhost/state/state_test_support.h"

namespace refhost::test {
namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

TEST(BinarySaveState, WritesBigEndianValuesPaddedStringsAndCountedBlocks) {
    BinarySaveState out;
    const LWSaveState* s = out.state();
    const LWBlockIdent seed = ident("SEED");
    const LWBlockIdent odd = ident("ODD1");
    LWSAVE_BEGIN(s, &seed, 1);
    int values[] = {0x494E5456, -2};
    LWSAVE_I4(s, values, 2);
    float one = 1.0f;
    LWSAVE_FP(s, &one, 1);
    LWSAVE_END(s);
    LWSAVE_STR(s, "ab");  // 3 bytes with the terminator: padded to 4
    LWSAVE_STR(s, "abc"); // 4 bytes: no pad
    LWSAVE_BEGIN(s, &odd, 1);
    unsigned char u1 = 7;
    LWSAVE_U1(s, &u1, 1); // an odd count: one pad byte outside the count
    LWSAVE_END(s);
    short i2 = -3;
    LWSAVE_I2(s, &i2, 1);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.finish(), bytes({'S',  'E',  'E',  'D',  0,    12,               //
                                   0x49, 0x4E, 0x54, 0x56, 0xFF, 0xFF, 0xFF, 0xFE, //
                                   0x3F, 0x80, 0,    0,                            //
                                   'a',  'b',  0,    0,    'a',  'b',  'c',  0,    //
                                   'O',  'D',  'D',  '1',  0,    1,    7,    0,    //
                                   0xFF, 0xFD}));
}

TEST(BinarySaveState, ABlockTooLargeForItsCountFailsTheState) {
    BinarySaveState out;
    const LWBlockIdent big = ident("BIG ");
    LWSAVE_BEGIN(out.state(), &big, 1);
    std::vector<int> values(20000, 1); // 80000 bytes
    LWSAVE_I4(out.state(), values.data(), static_cast<int>(values.size()));
    LWSAVE_END(out.state());
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.error().find("80000"), std::string::npos) << out.error();
}

// Malformed data, each read the way a handler would: enter the block, read, and check counts.
struct BadInput {
    const char* name;
    std::string data;
    int expectedI4;  // count readI4(…, 4) returns inside the first "SEED" block (-1: not found)
    int expectedStr; // readStr result after that
};

class BinaryBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(BinaryBadInput, EndsInShortReads) {
    const BadInput& c = GetParam();
    BinaryLoadState in(c.data);
    const LWLoadState* l = in.state();
    const LWBlockIdent seedOnly[] = {ident("SEED"), {0, nullptr}};
    LWID id = LWLOAD_FIND(l, seedOnly);
    if (c.expectedI4 < 0) {
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(LWLOAD_DEPTH(l), 0);
        return;
    }
    ASSERT_EQ(id, seedOnly[0].id);
    int values[4] = {};
    EXPECT_EQ(LWLOAD_I4(l, values, 4), c.expectedI4);
    char buf[16];
    EXPECT_EQ(LWLOAD_STR(l, buf, sizeof buf), c.expectedStr);
    EXPECT_EQ(LWLOAD_FIND(l, seedOnly), 0u);
    LWLOAD_END(l);
    EXPECT_EQ(LWLOAD_DEPTH(l), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BinaryBadInput,
    ::testing::Values(
        BadInput{"Empty", "", -1, 0},
        BadInput{"HeaderCutShort", bytes({'S', 'E', 'E', 'D', 0}), -1, 0},
        BadInput{"CountPastTheData", bytes({'S', 'E', 'E', 'D', 0, 8, 0, 0, 0, 1}), -1, 0},
        BadInput{"ValueCutShort", bytes({'S', 'E', 'E', 'D', 0, 6, 0, 0, 0, 1, 5, 2}), 1, -1},
        BadInput{"StringWithoutTerminator", bytes({'S', 'E', 'E', 'D', 0, 3, 'a', 'b', 'c', 0}), 0,
                 -1},
        BadInput{"StringEndsAtTheBlock",
                 bytes({'S', 'E', 'E', 'D', 0, 3, 'a', 'b', 0, 0, 'S', 'E', 'E', 'D', 0, 0}), 0, 2},
        BadInput{"NestedBlockPastItsParent",
                 bytes({'P', 'L', 'U', 'G', 0,   8,   'S', 'E', 'E', 'D',
                        0,   40,  0,   0,   'S', 'E', 'E', 'D', 0,   0}),
                 0, -1},
        BadInput{"HugeCountInTheData", bytes({'S', 'E', 'E', 'D', 0xFF, 0xFF, 0x77, 0x35, 0x94, 0}),
                 -1, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BinaryLoadState, ANestedBlockPastItsParentIsNotEntered) {
    // "PLUG" holds 8 bytes, but its "SEED" claims 40: searching inside "PLUG" finds nothing, and
    // leaving "PLUG" continues with its sibling.
    BinaryLoadState in(bytes({'P', 'L', 'U', 'G', 0, 8, 'S', 'E', 'E', 'D', 0, 40, 0, 0, //
                              'S', 'E', 'E', 'D', 0, 4, 0,   0,   0,   5}));
    const LWLoadState* l = in.state();
    const LWBlockIdent list[] = {ident("PLUG"), ident("SEED"), {0, nullptr}};
    ASSERT_EQ(LWLOAD_FIND(l, list), list[0].id);
    EXPECT_EQ(LWLOAD_FIND(l, list), 0u);
    LWLOAD_END(l);
    ASSERT_EQ(LWLOAD_FIND(l, list), list[1].id);
    int value = 0;
    ASSERT_EQ(LWLOAD_I4(l, &value, 1), 1);
    EXPECT_EQ(value, 5);
}

} // namespace
} // namespace refhost::test
