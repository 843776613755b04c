// The scene-file encoding: the exact text a handler's data becomes, and text (written by hand or
// damaged) that must end in short reads rather than wrong values or reads outside the text.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/refhost/state/state_test_support.h"

namespace refhost::test {
namespace {

TEST(TextSaveState, WritesIndentedBlocksWithLeafBlocksOnOneLine) {
    TextSaveState out;
    const LWSaveState* s = out.state();
    const LWBlockIdent plug = ident("PLUG");
    const LWBlockIdent seed = ident("SEED");
    const LWBlockIdent emob = ident("EMOB");
    LWSAVE_BEGIN(s, &plug, 0);
    LWSAVE_BEGIN(s, &seed, 1);
    int seedValues[] = {1229870164, -42};
    LWSAVE_I4(s, seedValues, 2);
    LWSAVE_END(s);
    LWSAVE_BEGIN(s, &emob, 0);
    LWSAVE_I4(s, seedValues, 1);
    float f[] = {0.1f, -0.0f, 1e30f};
    LWSAVE_FP(s, f, 3);
    LWSAVE_STR(s, "Say \"hi\"\n");
    LWSAVE_END(s);
    LWSAVE_END(s);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.finish(), "{ PLUG\n"
                            "  { SEED 1229870164 -42 }\n"
                            "  { EMOB\n"
                            "    1229870164\n"
                            "    0.1 -0 1e+30\n"
                            "    \"Say \\\"hi\\\"\\n\"\n"
                            "  }\n"
                            "}\n");
}

TEST(TextSaveState, ABlockInsideALeafBreaksTheLeafLine) {
    TextSaveState out;
    const LWBlockIdent a = ident("AAAA");
    const LWBlockIdent b = ident("BBBB");
    int one = 1;
    LWSAVE_BEGIN(out.state(), &a, 1);
    LWSAVE_I4(out.state(), &one, 1);
    LWSAVE_BEGIN(out.state(), &b, 1);
    LWSAVE_END(out.state());
    LWSAVE_END(out.state());
    EXPECT_EQ(out.finish(), "{ AAAA 1\n  { BBBB }\n}\n");
}

TEST(TextLoadState, AcceptsTextEditedByHand) {
    // A brace glued to its token, other spacing, a '+' sign, a tab, a bare-word string.
    TextLoadState in("{PLUG\n\t{ SEED   +7\t-2 }\n  Word\n}");
    const LWLoadState* l = in.state();
    const LWBlockIdent list[] = {ident("PLUG"), ident("SEED"), {0, nullptr}};
    ASSERT_EQ(LWLOAD_FIND(l, list), list[0].id);
    ASSERT_EQ(LWLOAD_FIND(l, list), list[1].id);
    EXPECT_EQ(in.line(), 2u); // for messages naming the place
    int values[2] = {};
    ASSERT_EQ(LWLOAD_I4(l, values, 2), 2);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], -2);
    LWLOAD_END(l);
    char buf[8];
    EXPECT_EQ(LWLOAD_STR(l, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Word");
}

struct BadText {
    const char* name;
    const char* text;
    int expectedI4;  // readI4(…, 4) inside the first "SEED" block (-1: block not found)
    int expectedStr; // readStr after that
};

class TextBadInput : public ::testing::TestWithParam<BadText> {};

TEST_P(TextBadInput, EndsInShortReads) {
    const BadText& c = GetParam();
    TextLoadState in(c.text);
    const LWLoadState* l = in.state();
    const LWBlockIdent seedOnly[] = {ident("SEED"), {0, nullptr}};
    LWID id = LWLOAD_FIND(l, seedOnly);
    if (c.expectedI4 < 0) {
        EXPECT_EQ(id, 0u);
        return;
    }
    ASSERT_EQ(id, seedOnly[0].id);
    int values[4] = {};
    EXPECT_EQ(LWLOAD_I4(l, values, 4), c.expectedI4);
    char buf[16];
    EXPECT_EQ(LWLOAD_STR(l, buf, sizeof buf), c.expectedStr);
    LWLOAD_END(l);
    EXPECT_EQ(LWLOAD_DEPTH(l), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBadInput,
    ::testing::Values(BadText{"Empty", "", -1, 0},
                      BadText{"OpenWithoutName", "{\n}\n{ SEED 1 }", 1, -1},
                      BadText{"NotClosed", "{ SEED 1 2", 2, -1},
                      BadText{"TruncatedInsideString", "{ SEED 1 \"abc", 1, -1},
                      BadText{"BadEscape", "{ SEED 5 \"a\\qb\" }", 1, -1},
                      BadText{"CutEscape", "{ SEED \"a\\x4\" }", 0, -1},
                      BadText{"NumberOutOfRange", "{ SEED 1 2147483648 }", 1, 10},
                      BadText{"NotANumber", "{ SEED 1 0x10 2 }", 1, 4},
                      BadText{"StrayCloseFirst", "}\n{ SEED 1 }", -1, 0},
                      BadText{"HugeNumberOfDigits", "{ SEED 99999999999999999999999999999999 }", 0,
                              15}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TextLoadState, FloatsOutOfRangeAreRejectedAndTinyOnesBecomeZero) {
    TextLoadState in("1e-50 -1e-400 1e39");
    float f[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(LWLOAD_FP(in.state(), f, 3), 2);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_TRUE(std::signbit(f[1]));
    EXPECT_EQ(f[2], 1.0f);
}

// Faults the host must refuse rather than let the module fall back to defaults: the block
// structure is checked when the state is made, bad values when a read stops at them. Each is
// reported at its own line.
struct FaultCase {
    const char* name;
    const char* text;
    char read; // 'i' readI4, 'h' readI2, 'f' readFP, 's' readStr, 0: none
    std::size_t line;
    const char* reason; // empty: no fault
};

class TextFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TextFaults, AreKeptWithTheirLine) {
    const FaultCase& c = GetParam();
    TextLoadState in(c.text);
    const LWLoadState* l = in.state();
    int ints[4] = {};
    short shorts[4] = {};
    float floats[4] = {};
    char buf[16];
    switch (c.read) {
    case 'i':
        LWLOAD_I4(l, ints, 4);
        break;
    case 'h':
        LWLOAD_I2(l, shorts, 4);
        break;
    case 'f':
        LWLOAD_FP(l, floats, 4);
        break;
    case 's':
        LWLOAD_STR(l, buf, sizeof buf);
        break;
    default:
        break;
    }
    if (*c.reason == '\0') {
        EXPECT_FALSE(in.fault()) << in.fault()->reason;
        return;
    }
    ASSERT_TRUE(in.fault());
    EXPECT_EQ(in.lineAt(in.fault()->offset), c.line);
    EXPECT_EQ(in.fault()->reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFaults,
    ::testing::Values(
        // The "}" of EMOB removed: the last "}" belongs to PLUG by its indentation.
        FaultCase{"InnerBlockUnclosed", "{ PLUG\n  { EMOB\n    1\n  { PREV 1 }\n}\n", 0, 2,
                  "block \"EMOB\" has no closing '}'"},
        FaultCase{"OuterBlockUnclosed", "{ PLUG\n  { SEED 1 }\n", 0, 1,
                  "block \"PLUG\" has no closing '}'"},
        FaultCase{"UnindentedTextNamesTheInnermost", "{ PLUG\n{ EMOB\n1\n}\n", 0, 1,
                  "block \"PLUG\" has no closing '}'"},
        FaultCase{"StrayClose", "{ SEED 1 }\n}\n", 0, 2, "'}' closes no block"},
        FaultCase{"FloatOutOfRange", "1\n1e39 2\n", 'f', 2,
                  "value \"1e39\" is out of the range of a 32-bit float"},
        FaultCase{"FloatMalformed", "1.5.2", 'f', 1, "value \"1.5.2\" is not a number"},
        FaultCase{"IntegerWithAFraction", "7\n  0.5\n", 'i', 2,
                  "value \"0.5\" is not an integer"},
        FaultCase{"IntegerOutOfItsKind", "1 70000", 'h', 1,
                  "value \"70000\" is out of the range of a 16-bit integer"},
        FaultCase{"StringWithoutClosingQuote", "\n\"abc\n", 's', 2,
                  "string has no closing quote on its line"},
        // Short blocks are not faults: the reads stop at the brace and the module says so.
        FaultCase{"ShortBlockIsNoFault", "{ SEED 1 }", 'i', 0, ""},
        FaultCase{"OneLineBlocksAreBalanced", "{ PLUG\n  { SEED 1 }\n}\n", 0, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace refhost::test
