// The tint gradient's colour picks and its "GRAD" chunk, read and written through in-memory
// states.
#include "tint/tint_gradient.h"

#include "tests/support/memory_states.h"
#include "tint/tint_gradient_chunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varnix {
namespace {

using test::MemoryBlock;

void expectColour(const TintColour& actual, const TintColour& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " component " << i;
}

TEST(TintGradient, ColourAtPicksAndBlendsInGammaSpace) {
    TintGradient two; // black at 0, white at 1
    TintGradient three;
    three.keys = {{0.2, {1.0, 0.0, 0.5}, 0.0}, {0.6, {0.0, 1.0, 0.25}, 0.0}, {0.6, {0, 0, 1}, 0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        const TintGradient& gradient;
        double t;
        TintColour expected;
    };
    const Case cases[] = {
        // Half-way between black and white is 0.5^(1/2.2), not 0.5.
        {"default mid-way", two, 0.5, {0.7297400528407231, 0.7297400528407231, 0.7297400528407231}},
        {"below 0 gives the first key", two, -1.0, {0, 0, 0}},
        {"above 1 gives the last key", two, 2.0, {1, 1, 1}},
        {"NaN gives the first key", two, nan, {0, 0, 0}},
        // f = 0.25: (1 + 0.25 (0 - 1))^(1/2.2), (0.25 (1))^(1/2.2), (0.5^2.2 + 0.25 (0.25^2.2 -
        // 0.5^2.2))^(1/2.2).
        {"blend of a pair", three, 0.3, {0.8774243147253664, 0.5325205447199813, 0.4529028661571172}},
        // Two keys at 0.6: the first pair that brackets it ends there, the earlier key's colour
        // comes from the blend at f = 1, i.e. the second key; the pair (0.6, 0.6) is not reached.
        {"at a shared position", three, 0.6, {0, 1, 0.25}},
        {"before the first key", three, 0.1, {1, 0, 0.5}},
    };
    for (const Case& c : cases)
        expectColour(c.gradient.colourAt(c.t), c.expected, c.name);
}

TEST(TintGradient, TwoKeysAtOnePositionTakeTheEarlierColour) {
    TintGradient g;
    g.keys = {{0.4, {0.1, 0.2, 0.3}, 0}, {0.4, {0.9, 0.9, 0.9}, 0}, {1.0, {1, 1, 1}, 0}};
    expectColour(g.colourAt(0.4), {0.1, 0.2, 0.3}, "shared position");
}

TEST(TintGradient, KeysOutOfOrderAreWalkedInListOrder) {
    TintGradient g;
    g.keys = {{0.8, {0.2, 0.2, 0.2}, 0}, {0.3, {0.7, 0.7, 0.7}, 0}};
    // No consecutive pair brackets 0.5 (0.8 <= 0.5 fails): the first key's colour.
    expectColour(g.colourAt(0.5), {0.2, 0.2, 0.2}, "out of order");
}

// A "GRAD" block as the host's save state holds it.
MemoryBlock gradBlock(std::int32_t tag, std::int32_t flags, std::int32_t count,
                      const std::vector<std::vector<float>>& keys) {
    MemoryBlock block;
    block.appendI4(tag);
    block.appendI4(flags);
    block.appendI4(count);
    for (const auto& key : keys)
        for (float v : key)
            block.appendFP(v);
    return block;
}

TintGradient readBlock(const MemoryBlock& block) {
    TintGradient g;
    g.selected = 1;
    g.dragging = 1;
    TintGradientChunk chunk("GRAD", &g);
    test::MemoryLoadState state(block);
    chunk.read(state.state());
    return g;
}

constexpr std::int32_t kGrad = 0x47524144; // "GRAD"

TEST(TintGradientChunk, ReadsKeysInFileOrderAndClearsTheEditorState) {
    const TintGradient g =
        readBlock(gradBlock(kGrad, 7, 3, {{0.5f, 1, 0, 0, 2}, {0.0f, 0, 1, 0, 0}, {1, 0, 0, 1, 0}}));
    ASSERT_EQ(g.keys.size(), 3u);
    EXPECT_EQ(g.keys[0].position, 0.5);
    EXPECT_EQ(g.keys[0].extra, 2.0);
    EXPECT_EQ(g.keys[1].colour, (TintColour{0, 1, 0}));
    EXPECT_EQ(g.gradientFlags, 7);
    EXPECT_FALSE(g.selected.has_value());
    EXPECT_EQ(g.dragging, 0);
}

TEST(TintGradientChunk, DamagedOrForeignBlocksLeaveTheGradientAsItWas) {
    const TintGradient fresh;
    struct Case {
        const char* name;
        MemoryBlock block;
    };
    const Case cases[] = {
        {"another kind tag", gradBlock(0x494E5456, 0, 1, {{0.5f, 1, 1, 1, 0}})},
        {"cut inside a key", [] {
             MemoryBlock b = gradBlock(kGrad, 0, 2, {{0.5f, 1, 1, 1, 0}});
             b.appendFP(0.7f);
             return b;
         }()},
        {"a count far beyond the data", gradBlock(kGrad, 0, 0x7FFFFFFF, {{0.5f, 1, 1, 1, 0}})},
    };
    for (const Case& c : cases) {
        const TintGradient g = readBlock(c.block);
        ASSERT_EQ(g.keys.size(), fresh.keys.size()) << c.name;
        EXPECT_EQ(g.keys[1].colour, fresh.keys[1].colour) << c.name;
        EXPECT_EQ(g.gradientFlags, 0) << c.name;
    }
}

TEST(TintGradientChunk, NoUsableKeysGiveTheDefaultAndNoColourIsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TintGradient empty = readBlock(gradBlock(kGrad, 3, 0, {}));
    ASSERT_EQ(empty.keys.size(), 2u);
    EXPECT_EQ(empty.keys[1].colour, (TintColour{1, 1, 1}));
    EXPECT_EQ(empty.gradientFlags, 3);

    const TintGradient odd =
        readBlock(gradBlock(kGrad, 0, 2, {{nan, 1, 1, 1, 0}, {0.5f, nan, 0.5f, 0.25f, nan}}));
    ASSERT_EQ(odd.keys.size(), 1u); // the key without a position is left out
    EXPECT_EQ(odd.keys[0].colour, (TintColour{0, 0.5, 0.25}));
    for (double t : {0.0, 0.5, 1.0})
        for (double c : odd.colourAt(t))
            EXPECT_TRUE(std::isfinite(c));
}

TEST(TintGradientChunk, WritesWhatItReadsAndCopiesKeysWithoutTheSelection) {
    TintGradient source;
    source.keys = {{0.0, {0.25, 0.5, 0.75}, 1.5}, {0.625, {1, 0, 0}, 0}, {1.0, {0, 0, 1}, 0}};
    source.gradientFlags = 9;
    TintGradientChunk chunk("GRAD", &source);
    test::MemorySaveState saved;
    chunk.write(saved.state());
    const TintGradient loaded = readBlock(saved.root());
    ASSERT_EQ(loaded.keys.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(loaded.keys[k].position, source.keys[k].position);
        EXPECT_EQ(loaded.keys[k].colour, source.keys[k].colour);
        EXPECT_EQ(loaded.keys[k].extra, source.keys[k].extra);
    }
    EXPECT_EQ(loaded.gradientFlags, 9);

    TintGradient destination;
    destination.selected = 0;
    TintGradientChunk("GRAD", &destination).copy(chunk);
    EXPECT_EQ(destination.keys.size(), 3u);
    EXPECT_EQ(destination.gradientFlags, 9);
    EXPECT_FALSE(destination.selected.has_value());
}

} // namespace
} // namespace varnix
