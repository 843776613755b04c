// What a handler writes through either save state reads back identically through the matching
// load state: every value type, float bit patterns, strings of any bytes, and nested blocks found
// by ID in any order.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/refhost/state/state_test_support.h"

namespace refhost::test {
namespace {

const LWBlockIdent kPlug = ident("PLUG");
const LWBlockIdent kEmit = ident("EMIT");
const LWBlockIdent kEmob = ident("EMOB");
const LWBlockIdent kSeed = ident("SEED");
const LWBlockIdent kJunk = ident("JUNK");

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float floatOf(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

class StateRoundTrip : public ::testing::TestWithParam<Encoding> {};

TEST_P(StateRoundTrip, EveryValueTypeReadsBackInOrder) {
    AnySaveState out(GetParam());
    const LWSaveState* s = out.state();
    const int i4[] = {0, -1, INT_MIN, INT_MAX, 1229870164};
    const unsigned u4[] = {0u, UINT_MAX};
    const short i2[] = {SHRT_MIN, SHRT_MAX};
    const unsigned short u2[] = {0, USHRT_MAX};
    const char i1[] = {-128, 127};
    const unsigned char u1[] = {0, 255};
    const char raw[] = {'\0', '\xFF', 'a'};
    LWSAVE_I4(s, i4, 5);
    LWSAVE_U4(s, u4, 2);
    LWSAVE_I2(s, i2, 2);
    LWSAVE_U2(s, u2, 2);
    LWSAVE_I1(s, i1, 2);
    LWSAVE_U1(s, u1, 2);
    s->write(s->writeData, raw, 3);
    LWSAVE_STR(s, "");
    LWSAVE_STR(s, "odd");
    LWSAVE_STR(s, "even");
    std::string data = out.finish();
    ASSERT_TRUE(out.ok());

    AnyLoadState in(GetParam(), data);
    const LWLoadState* l = in.state();
    int ri4[5] = {};
    unsigned ru4[2] = {};
    short ri2[2] = {};
    unsigned short ru2[2] = {};
    char ri1[2] = {};
    unsigned char ru1[2] = {};
    char rraw[3] = {};
    ASSERT_EQ(LWLOAD_I4(l, ri4, 5), 5);
    ASSERT_EQ(LWLOAD_U4(l, ru4, 2), 2);
    ASSERT_EQ(LWLOAD_I2(l, ri2, 2), 2);
    ASSERT_EQ(LWLOAD_U2(l, ru2, 2), 2);
    ASSERT_EQ(LWLOAD_I1(l, ri1, 2), 2);
    ASSERT_EQ(LWLOAD_U1(l, ru1, 2), 2);
    ASSERT_EQ(l->read(l->readData, rraw, 3), 3);
    EXPECT_EQ(0, std::memcmp(ri4, i4, sizeof i4));
    EXPECT_EQ(0, std::memcmp(ru4, u4, sizeof u4));
    EXPECT_EQ(0, std::memcmp(ri2, i2, sizeof i2));
    EXPECT_EQ(0, std::memcmp(ru2, u2, sizeof u2));
    EXPECT_EQ(0, std::memcmp(ri1, i1, sizeof i1));
    EXPECT_EQ(0, std::memcmp(ru1, u1, sizeof u1));
    EXPECT_EQ(0, std::memcmp(rraw, raw, sizeof raw));
    char buf[16];
    for (const char* expected : {"", "odd", "even"}) {
        ASSERT_EQ(LWLOAD_STR(l, buf, sizeof buf), static_cast<int>(std::strlen(expected)));
        EXPECT_STREQ(buf, expected);
    }
    // Past the end: nothing more, and the module can tell.
    EXPECT_EQ(LWLOAD_I4(l, ri4, 1), 0);
    EXPECT_EQ(LWLOAD_STR(l, buf, sizeof buf), -1);
    EXPECT_EQ(l->read(l->readData, rraw, 3), -1);
}

TEST_P(StateRoundTrip, FloatsKeepTheirExactBits) {
    const std::vector<std::uint32_t> table = {
        bitsOf(0.1f),        bitsOf(-0.0f),       bitsOf(0.0f),    bitsOf(1e-38f), // subnormal
        bitsOf(FLT_MAX),     bitsOf(-FLT_MAX),    bitsOf(FLT_MIN), bitsOf(FLT_TRUE_MIN),
        bitsOf(16777217.0f), bitsOf(1.0f / 3.0f),
        0x7F800000u, // inf
        0xFF800000u, // -inf
        0x7FC00000u, // the default quiet NaN
        0xFFC00000u, // and its negative
        0x7FC00123u, // a quiet NaN with a payload
        0x7F800001u, // a signalling NaN
    };
    AnySaveState out(GetParam());
    std::vector<float> values;
    for (std::uint32_t b : table)
        values.push_back(floatOf(b));
    LWSAVE_FP(out.state(), values.data(), static_cast<int>(values.size()));
    std::string data = out.finish();

    AnyLoadState in(GetParam(), data);
    // Read into raw words: a float copy through the FPU could quiet a signalling NaN.
    std::vector<std::uint32_t> read(table.size(), 0xDEADBEEFu);
    ASSERT_EQ(
        LWLOAD_FP(in.state(), reinterpret_cast<float*>(read.data()), static_cast<int>(read.size())),
        static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(read[i], table[i]) << "value " << i << " of " << encodingName(GetParam());
}

TEST_P(StateRoundTrip, AnyEightBitStringReadsBack) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::vector<std::string> strings = {all,   "\"quoted\" \\ back", "line\nbreak\r\t",
                                              "} {", "EndPlugin",          "\xC3\xA9t\xC3\xA9"};
    AnySaveState out(GetParam());
    for (const std::string& str : strings)
        LWSAVE_STR(out.state(), str.c_str());
    AnyLoadState in(GetParam(), out.finish());
    for (const std::string& str : strings) {
        std::vector<char> buf(1024);
        ASSERT_EQ(LWLOAD_STR(in.state(), buf.data(), 1024), static_cast<int>(str.size()));
        EXPECT_EQ(std::string(buf.data()), str);
    }
}

TEST_P(StateRoundTrip, LongStringsAreCutToTheLimitAndStillTerminated) {
    AnySaveState out(GetParam());
    LWSAVE_STR(out.state(), "abcdefghij");
    int after = 7;
    LWSAVE_I4(out.state(), &after, 1);
    AnyLoadState in(GetParam(), out.finish());
    char buf[5];
    EXPECT_EQ(LWLOAD_STR(in.state(), buf, 5), 4);
    EXPECT_STREQ(buf, "abcd");
    int value = 0;
    ASSERT_EQ(LWLOAD_I4(in.state(), &value, 1), 1); // the whole string was consumed
    EXPECT_EQ(value, 7);
}

// The registry's sequence: a "PLUG" block around chunk blocks, found by ID in any order.
void writeChunks(const LWSaveState* s) {
    LWSAVE_BEGIN(s, &kPlug, 0);
    {
        LWSAVE_BEGIN(s, &kJunk, 0); // unknown to the reader, with a nested block of a known ID
        LWSAVE_BEGIN(s, &kSeed, 1);
        int bogus = 666;
        LWSAVE_I4(s, &bogus, 1);
        LWSAVE_END(s);
        LWSAVE_STR(s, "}");
        LWSAVE_END(s);
    }
    LWSAVE_BEGIN(s, &kSeed, 1);
    int seed[] = {LWID_('I', 'N', 'T', 'V'), 42};
    LWSAVE_I4(s, seed, 2);
    LWSAVE_END(s);
    LWSAVE_BEGIN(s, &kEmob, 0);
    int head[] = {LWID_('E', 'M', 'O', 'B'), 1604, 1};
    LWSAVE_I4(s, head, 3);
    float density = 0.1f;
    LWSAVE_FP(s, &density, 1);
    LWSAVE_STR(s, "Weight map");
    LWSAVE_END(s);
    LWSAVE_BEGIN(s, &kEmit, 1);
    int emit[] = {LWID_('I', 'N', 'T', 'V'), 3};
    LWSAVE_I4(s, emit, 2);
    LWSAVE_END(s);
    LWSAVE_END(s);
    int trailer = 99;
    LWSAVE_I4(s, &trailer, 1);
}

TEST_P(StateRoundTrip, FindSkipsUnknownBlocksAndStopsAtTheEnclosingEnd) {
    AnySaveState out(GetParam());
    writeChunks(out.state());
    ASSERT_EQ(out.state()->depth(out.state()->writeData), 0);
    std::string data = out.finish();
    ASSERT_TRUE(out.ok());

    AnyLoadState in(GetParam(), data);
    const LWLoadState* l = in.state();
    const LWBlockIdent plugOnly[] = {kPlug, {0, nullptr}};
    ASSERT_EQ(LWLOAD_FIND(l, plugOnly), kPlug.id);
    EXPECT_EQ(LWLOAD_DEPTH(l), 1);

    const LWBlockIdent chunks[] = {kEmit, kEmob, kSeed, {0, nullptr}};
    std::vector<LWID> found;
    int values[3] = {};
    for (LWID id; (id = LWLOAD_FIND(l, chunks)) != 0;) {
        found.push_back(id);
        EXPECT_EQ(LWLOAD_DEPTH(l), 2);
        ASSERT_EQ(LWLOAD_I4(l, values, 2), 2);
        if (id == kSeed.id) {
            EXPECT_EQ(values[1], 42);
        }
        if (id == kEmit.id) {
            EXPECT_EQ(values[1], 3);
        }
        if (id == kEmob.id) {
            EXPECT_EQ(values[1], 1604);
            ASSERT_EQ(LWLOAD_I4(l, values, 1), 1);
            float density = 0.0f;
            ASSERT_EQ(LWLOAD_FP(l, &density, 1), 1);
            EXPECT_EQ(density, 0.1f);
            // The string is left unread: endBlk skips it.
        }
        // Reading past the end of a fully read block yields nothing.
        if (id != kEmob.id) {
            EXPECT_EQ(LWLOAD_I4(l, values, 3), 0);
        }
        LWLOAD_END(l);
    }
    EXPECT_EQ(found, (std::vector<LWID>{kSeed.id, kEmob.id, kEmit.id}));
    // Still inside "PLUG": no more blocks, and no value of the outer level leaks in.
    EXPECT_EQ(LWLOAD_FIND(l, chunks), 0u);
    EXPECT_EQ(LWLOAD_I4(l, values, 1), 0);
    LWLOAD_END(l);
    EXPECT_EQ(LWLOAD_DEPTH(l), 0);
    ASSERT_EQ(LWLOAD_I4(l, values, 1), 1);
    EXPECT_EQ(values[0], 99);
    EXPECT_EQ(LWLOAD_FIND(l, chunks), 0u);
}

TEST_P(StateRoundTrip, EndingABlockHalfReadSkipsItsNestedBlocks) {
    AnySaveState out(GetParam());
    writeChunks(out.state());
    AnyLoadState in(GetParam(), out.finish());
    const LWLoadState* l = in.state();
    const LWBlockIdent plugOnly[] = {kPlug, {0, nullptr}};
    const LWBlockIdent junkOnly[] = {kJunk, {0, nullptr}};
    const LWBlockIdent emitOnly[] = {kEmit, {0, nullptr}};
    ASSERT_EQ(LWLOAD_FIND(l, plugOnly), kPlug.id);
    ASSERT_EQ(LWLOAD_FIND(l, junkOnly), kJunk.id);
    LWLOAD_END(l); // leaves "JUNK" with its nested block unread
    ASSERT_EQ(LWLOAD_FIND(l, emitOnly), kEmit.id);
    int emit[2] = {};
    ASSERT_EQ(LWLOAD_I4(l, emit, 2), 2);
    EXPECT_EQ(emit[1], 3);
}

TEST_P(StateRoundTrip, ReadsThatDoNotFitReturnShortCounts) {
    AnySaveState out(GetParam());
    int three[] = {1, 2, 3};
    LWSAVE_BEGIN(out.state(), &kSeed, 1);
    LWSAVE_I4(out.state(), three, 3);
    LWSAVE_END(out.state());
    AnyLoadState in(GetParam(), out.finish());
    const LWLoadState* l = in.state();
    const LWBlockIdent seedOnly[] = {kSeed, {0, nullptr}};
    ASSERT_EQ(LWLOAD_FIND(l, seedOnly), kSeed.id);
    std::vector<int> big(8, 0);
    EXPECT_EQ(LWLOAD_I4(l, big.data(), 2000000000), 3); // a count of two billion
    EXPECT_EQ(big[2], 3);
    EXPECT_EQ(big[3], 0);
    EXPECT_EQ(LWLOAD_I4(l, big.data(), -5), 0);
    EXPECT_EQ(LWLOAD_FP(l, reinterpret_cast<float*>(big.data()), 1), 0);
}

TEST_P(StateRoundTrip, MisusedSaveCallsAreReportedAndTheDataStaysNested) {
    AnySaveState out(GetParam());
    LWSAVE_END(out.state()); // nothing open
    EXPECT_FALSE(out.ok());

    AnySaveState open(GetParam());
    LWSAVE_BEGIN(open.state(), &kPlug, 0);
    LWSAVE_BEGIN(open.state(), &kSeed, 1);
    std::string data = open.finish();
    EXPECT_FALSE(open.ok());
    AnyLoadState in(GetParam(), data);
    const LWBlockIdent plugOnly[] = {kPlug, {0, nullptr}};
    const LWBlockIdent seedOnly[] = {kSeed, {0, nullptr}};
    EXPECT_EQ(LWLOAD_FIND(in.state(), plugOnly), kPlug.id);
    EXPECT_EQ(LWLOAD_FIND(in.state(), seedOnly), kSeed.id);
}

// Every prefix of valid data, read the way the chunk registry reads, ends in short reads and
// zero IDs, never in a read outside the data (the sanitizer build checks that).
TEST_P(StateRoundTrip, EveryTruncationReadsSafely) {
    AnySaveState out(GetParam());
    writeChunks(out.state());
    const std::string data = out.finish();
    const LWBlockIdent plugOnly[] = {kPlug, {0, nullptr}};
    const LWBlockIdent chunks[] = {kEmit, kEmob, kSeed, kJunk, {0, nullptr}};
    for (std::size_t cut = 0; cut < data.size(); ++cut) {
        AnyLoadState in(GetParam(), data.substr(0, cut));
        const LWLoadState* l = in.state();
        if (LWLOAD_FIND(l, plugOnly) != 0) {
            for (int guard = 0; guard < 16 && LWLOAD_FIND(l, chunks) != 0; ++guard) {
                int values[4];
                float f;
                char str[8];
                LWLOAD_I4(l, values, 4);
                LWLOAD_FP(l, &f, 1);
                LWLOAD_STR(l, str, sizeof str);
                LWLOAD_END(l);
            }
            LWLOAD_END(l);
        }
        EXPECT_EQ(LWLOAD_DEPTH(l), 0) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(BothEncodings, StateRoundTrip,
                         ::testing::Values(Encoding::Text, Encoding::Binary),
                         [](const auto& test) { return encodingName(test.param); });

} // namespace
} // namespace refhost::test
