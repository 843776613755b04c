// Frame lists as artists type them, their compact form, and the file each frame is written to.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "refhost/render/frame_list.h"

namespace refhost::render {
namespace {

// Tables of cases drive the parser, the formatter and the output naming for frame lists. A text
// that should parse is compared with its frames, then those frames are formatted and parsed again,
// so the two functions are held to each other without fixing the compact spelling; separate tests
// fix that. Texts that must be refused need only throw FrameListError. The naming cases turn a
// pattern and a frame number into a path. The tests share no state and touch no files.
struct ListCase {
    const char* text;
    std::vector<int> frames;
};

class FrameListReads : public ::testing::TestWithParam<ListCase> {};

TEST_P(FrameListReads, TheFramesInOrder) {
    EXPECT_EQ(parseFrameList(GetParam().text), GetParam().frames);
    // The compact form reads back as the same list.
    EXPECT_EQ(parseFrameList(formatFrameList(GetParam().frames)), GetParam().frames);
}

// A step counts from the first frame and stops before passing the last: 1-10:4 gives 1, 5, 9,
// since 13 is too far. A repeated frame keeps its first place, so 5,1-6 starts with 5 and omits it
// later. In -3--1 the second dash separates and the third is a sign.
INSTANTIATE_TEST_SUITE_P(
    Lists, FrameListReads,
    ::testing::Values(ListCase{"7", {7}}, ListCase{"1-4", {1, 2, 3, 4}},
                      ListCase{"1,5,10-12,30-36:3", {1, 5, 10, 11, 12, 30, 33, 36}},
                      ListCase{"1-10:4", {1, 5, 9}}, ListCase{"-3--1,-7", {-3, -2, -1, -7}},
                      ListCase{"5,1-6", {5, 1, 2, 3, 4, 6}},
                      // Ranges that end at the largest frame count their frames without
                      // stepping past it.
                      ListCase{"2147483640-2147483647",
                               {2147483640, 2147483641, 2147483642, 2147483643, 2147483644,
                                2147483645, 2147483646, 2147483647}},
                      ListCase{"0-2147483647:2147483647", {0, INT_MAX}},
                      ListCase{"-2147483648--2147483647", {INT_MIN, INT_MIN + 1}}));

class FrameListRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameListRefuses, WithAMessage) {
    EXPECT_THROW(parseFrameList(GetParam()), FrameListError) << GetParam();
}

// The full int range holds 4294967296 frames, a count that itself does not fit in 32 bits, so the
// size check needs wider arithmetic.
INSTANTIATE_TEST_SUITE_P(Lists, FrameListRefuses,
                         ::testing::Values("", ",", "1,,2", "a", "1-", "5-1", "1-5:0", "1-5:-1",
                                           "1-5:x", "1.5", "2147483648", "1-2147483648",
                                           // More frames than a list may hold, refused at once.
                                           "1-2147483647", "-2147483648-2147483647", "1-1000001"));

TEST(FrameList, TheMessageQuotesThePartAtFault) {
    try {
        parseFrameList("1-5,9-3");
        FAIL();
    } catch (const FrameListError& e) {
        EXPECT_EQ(std::string(e.what()), "\"9-3\": the range ends before it starts");
    }
}

TEST(FrameList, CompactForm) {
    // 7 stands alone because 5, 7, 10 have no common step, while 10, 12, 14 share a step of 2.
    EXPECT_EQ(formatFrameList({1, 2, 3, 4, 5, 7, 10, 12, 14}), "1-5,7,10-14:2");
    // Order is kept, not sorted, because it is the order the frames were asked for.
    EXPECT_EQ(formatFrameList({3, 1}), "3,1");
}

struct OutputCase {
    const char* pattern;
    int frame;
    bool numbered;
    const char* expected;
};

class FrameOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(FrameOutputs, NameTheFile) {
    const OutputCase& c = GetParam();
    EXPECT_EQ(frameOutput(c.pattern, c.frame, c.numbered), std::filesystem::path(c.expected));
}

// Hashes give a minimum width, sign included: -3 in four places is -003, and 12345 overruns two.
// They are filled even when numbered is false; that flag only decides whether a pattern without
// hashes gains an underscore and at least four digits.
INSTANTIATE_TEST_SUITE_P(
    Names, FrameOutputs,
    ::testing::Values(OutputCase{"dir/out.png", 7, true, "dir/out_0007.png"},
                      OutputCase{"out.exr", 12345, true, "out_12345.exr"},
                      OutputCase{"out.png", 7, false, "out.png"},
                      OutputCase{"shots/sh010_####.png", 12, true, "shots/sh010_0012.png"},
                      OutputCase{"shots/sh010_####.png", 12, false, "shots/sh010_0012.png"},
                      OutputCase{"sh_##.exr", 12345, true, "sh_12345.exr"},
                      OutputCase{"#.png", 3, true, "3.png"},
                      OutputCase{"sh_####.png", -3, true, "sh_-003.png"},
                      OutputCase{"v#1/f_###.png", 5, true, "v#1/f_005.png"},
                      OutputCase{"out.png", INT_MAX, true, "out_2147483647.png"}));

TEST(FrameOutput, TwoRunsOfHashAreRefused) {
    EXPECT_THROW(checkOutputPattern("sh_##_###.png"), FrameListError);
    // Only the file name is searched for runs, so hashes in a folder name do not count as a second
    // one.
    EXPECT_NO_THROW(checkOutputPattern("v##/sh_###.png"));
}

} // namespace
} // namespace refhost::render
