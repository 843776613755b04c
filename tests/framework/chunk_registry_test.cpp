// The host call sequences of saving, loading and copying a handler's chunks.
#include "framework/lwp_chunk_registry.h"
#include "tests/support/fake_host.h"
#include "tests/support/scripted_states.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace varnix {
namespace {

using test::Block;
using test::itemId;
using Lines = std::vector<std::string>;

// Value tags as they appear in the blocks: four characters packed into an int with the first in
// the highest byte. In `intv` the leading 0x49 is the letter I. They are ints because the scripts
// and the recorded "I4" lines carry them as ints.
constexpr int intv = 0x494E5456;
constexpr int doub = 0x444F5542;
constexpr int pont = 0x504F4E54;
constexpr int item = 0x4954454D;

// A handler's settings with one chunk of every built-in kind, saved and legacy.
struct Settings {
    // The starting values differ from those the load tests deliver, with one exception noted
    // there, so a value that was left alone can be told from one that was applied.
    int emit = 2;
    int seed = 4465;
    double scale = 0.1;
    double axis[3] = {1.0, -2.5, 0.25};
    LWItemID target = itemId(0x10000003);
    int legacyPoly = -1;
    LWPChunkRegistry registry;

    // The registry holds the addresses of these members, so a Settings object must stay where it
    // was built: the registry in a copy would still point into the original. The order of the
    // calls is also the order in which chunks are saved and listed when searching.
    Settings() {
        registry.addChunk("EMIT", &emit, ChunkKind::integer);
        registry.addChunk("SEED", &seed, ChunkKind::integer);
        registry.addChunk("SCAL", &scale, ChunkKind::real);
        registry.addChunk("AXIS", axis, ChunkKind::vector);
        registry.addChunk("TARG", &target, ChunkKind::item);
        registry.addLegacyChunk("POLY", &legacyPoly, ChunkKind::integer);
    }
};

// What one save must send to the host, call by call: each block opens, writes its tag, then its
// value or three components, and closes. The item id is written as a number, 0x10000003 being
// 268435459. There is no POLY block, because legacy chunks are not saved.
const Lines savedBlocks = {
    "begin EMIT leaf=0",
    "I4 " + std::to_string(intv),
    "I4 2",
    "end",
    "begin SEED leaf=0",
    "I4 " + std::to_string(intv),
    "I4 4465",
    "end",
    "begin SCAL leaf=0",
    "I4 " + std::to_string(doub),
    "FP 0.1",
    "end",
    "begin AXIS leaf=0",
    "I4 " + std::to_string(pont),
    "FP 1",
    "FP -2.5",
    "FP 0.25",
    "end",
    "begin TARG leaf=0",
    "I4 " + std::to_string(item),
    "I4 268435459",
    "end",
};

TEST(ChunkId, PacksFirstCharacterHighest) {
    EXPECT_EQ(packChunkId("SEED"), 0x53454544u);
    // A shorter name is not padded: three characters fill only the lower three bytes.
    EXPECT_EQ(packChunkId("ABC"), 0x414243u);
    EXPECT_EQ(packChunkId("INTV"), static_cast<LWID>(intv));
}

// A null return means success. The wrapper adds one begin and one end around the same blocks that
// an object save writes bare.
TEST(ChunkRegistry, SceneSaveWrapsTheBlocksInPlug) {
    Settings settings;
    test::RecordingSaveState save(LWIO_SCENE);
    EXPECT_EQ(settings.registry.save(save.state()), nullptr);
    Lines expected = {"begin PLUG leaf=0"};
    expected.insert(expected.end(), savedBlocks.begin(), savedBlocks.end());
    expected.push_back("end");
    EXPECT_EQ(save.lines, expected);
}

TEST(ChunkRegistry, ObjectSaveWritesTheBlocksAlone) {
    Settings settings;
    test::RecordingSaveState save(LWIO_OBJECT);
    settings.registry.save(save.state());
    EXPECT_EQ(save.lines, savedBlocks);
}

// The blocks arrive in another order than they were registered, so matching by position would put
// values in the wrong members.
TEST(ChunkRegistry, SceneLoadAppliesBlocksByIdInAnyOrderIncludingLegacy) {
    Settings settings;
    Block plug{"PLUG",
               {},
               {
                   {"TARG", {item, 0x20000001}, {}},
                   {"POLY", {intv, 1}, {}},
                   {"AXIS", {pont, 0.5f, 0.25f, -4.0f}, {}},
                   {"SEED", {intv, 77}, {}},
                   {"SCAL", {doub, 0.1f}, {}},
               }};
    // An unrelated block stands before PLUG, so the loader has to pass over it to reach the
    // settings.
    test::ScriptedLoadState load(LWIO_SCENE, Block{"", {}, {{"XXXX", {}, {}}, plug}});

    EXPECT_EQ(settings.registry.load(load.state()), nullptr);
    EXPECT_EQ(settings.target, itemId(0x20000001));
    EXPECT_EQ(settings.legacyPoly, 1);
    // 0.5 and -4 are exact in 32 bits and compare equal as doubles. 0.1 is not, so the scale is
    // compared with the widened float.
    EXPECT_EQ(settings.axis[0], 0.5);
    EXPECT_EQ(settings.axis[2], -4.0);
    EXPECT_EQ(settings.seed, 77);
    EXPECT_EQ(settings.scale, static_cast<double>(0.1f)); // 32-bit in files
    EXPECT_EQ(settings.emit, 2);                          // absent: unchanged

    ASSERT_GE(load.searchLists.size(), 2u);
    EXPECT_EQ(load.searchLists[0], (std::vector<std::string>{"PLUG"}));
    // The ids offered to the host are the saved chunks in registration order, followed by the
    // legacy ones.
    EXPECT_EQ(load.searchLists[1],
              (std::vector<std::string>{"EMIT", "SEED", "SCAL", "AXIS", "TARG", "POLY"}));
    // Six blocks ended: five chunks and the PLUG block.
    EXPECT_EQ(load.endCalls, 6);
}

TEST(ChunkRegistry, ObjectLoadDoesNotLookForPlug) {
    Settings settings;
    test::ScriptedLoadState load(LWIO_OBJECT, Block{"", {}, {{"SEED", {intv, 9}, {}}}});
    EXPECT_EQ(settings.registry.load(load.state()), nullptr);
    EXPECT_EQ(settings.seed, 9);
    // The very first search already asks for the chunks themselves, and only the SEED block is
    // closed, so no outer block was opened.
    EXPECT_EQ(load.searchLists.front().front(), "EMIT");
    EXPECT_EQ(load.endCalls, 1);
}

TEST(ChunkRegistry, SceneWithoutPlugIsAnErrorAndChangesNothing) {
    Settings settings;
    test::ScriptedLoadState load(LWIO_SCENE, Block{"", {}, {{"SEED", {intv, 9}, {}}}});
    EXPECT_STREQ(settings.registry.load(load.state()), "ERROR: Plugin could not load data!");
    EXPECT_EQ(settings.seed, 4465);
    // No block was opened, so none may be closed: an extra end would upset the host's block
    // nesting.
    EXPECT_EQ(load.endCalls, 0);
}

// A block whose tag or value does not fit leaves its value and reading goes on.
TEST(ChunkRegistry, WrongKindTagOrShortBlockLeavesTheValueAndReadingGoesOn) {
    // Every block but the last is unusable in its own way. SEED stands last on purpose: it is
    // reached only if each of the five before it was left properly.
    Settings settings;
    Block plug{"PLUG",
               {},
               {
                   {"EMIT", {doub, 1.0f}, {}},       // wrong tag for an integer
                   {"SCAL", {intv, 3}, {}},          // wrong tag for a double
                   {"AXIS", {pont, 1.0f, 2.0f}, {}}, // one component short
                   {"TARG", {intv, 5}, {}},          // wrong tag for an item
                   {"POLY", {intv}, {}},             // tag without value
                   {"SEED", {intv, 12}, {}},         // still applied
               }};
    test::ScriptedLoadState load(LWIO_SCENE, Block{"", {}, {plug}});
    EXPECT_EQ(settings.registry.load(load.state()), nullptr);
    EXPECT_EQ(settings.emit, 2);
    EXPECT_EQ(settings.scale, 0.1);
    EXPECT_EQ(settings.axis[0], 1.0);
    // This is the line that shows a short vector is not stored in part. The script delivers 1 and
    // 2 for the first two components, and 1 is also the starting value of axis[0], so only axis[1]
    // staying at -2.5 tells the difference.
    EXPECT_EQ(settings.axis[1], -2.5);
    EXPECT_EQ(settings.target, itemId(0x10000003));
    EXPECT_EQ(settings.legacyPoly, -1);
    EXPECT_EQ(settings.seed, 12);
    // Six blocks and PLUG make seven: a block whose content is refused must still be closed.
    EXPECT_EQ(load.endCalls, 7);
}

TEST(ChunkRegistry, FindSearchesSavedBeforeLegacy) {
    int saved = 0, legacy = 0;
    LWPChunkRegistry registry;
    // The legacy chunk is added first, so finding the saved one can't be a result of the order of
    // the calls.
    registry.addLegacyChunk("SEED", &legacy, ChunkKind::integer);
    registry.addChunk("SEED", &saved, ChunkKind::integer);
    ASSERT_NE(registry.find(packChunkId("SEED")), nullptr);
    EXPECT_EQ(registry.find(packChunkId("SEED"))->value(), &saved);
    EXPECT_EQ(registry.find(packChunkId("NONE")), nullptr);
}

// Values go from the first saved chunk to the first, the second to the second and so on. That
// works only between registries filled in the same order with the same kinds, as here, where one
// constructor fills both.
TEST(ChunkRegistry, CopyCopiesSavedValuesByPosition) {
    Settings from, to;
    from.emit = 7;
    from.scale = 3.5;
    from.axis[1] = 9.0;
    from.target = itemId(0x30000000);
    from.legacyPoly = 5;
    EXPECT_EQ(to.registry.copy(from.registry), nullptr);
    EXPECT_EQ(to.emit, 7);
    EXPECT_EQ(to.scale, 3.5); // copies are exact, not narrowed
    EXPECT_EQ(to.axis[1], 9.0);
    EXPECT_EQ(to.target, itemId(0x30000000));
    EXPECT_EQ(to.legacyPoly, -1); // legacy chunks are only read
}

} // namespace
} // namespace varnix
