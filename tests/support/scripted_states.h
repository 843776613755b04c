// Test doubles of the host's load and save states that show the call sequence: a save state that
// records every call as a line of text, and a load state that serves a fixed tree of blocks and
// records every search. File-level tests use the reference host's own text and binary states.
#pragma once

#include "framework/host/lwio.h"

#include <string>
#include <variant>
#include <vector>

namespace varnix::test {

// Records "begin ID leaf=N", "end", "I4 n", "FP x" lines.
class RecordingSaveState {
public:
    explicit RecordingSaveState(int ioMode);
    const LWSaveState* state() const { return &state_; }

    std::vector<std::string> lines;

private:
    LWSaveState state_{};
};

// One block of a scripted file: its ID, its values in order, and nested blocks after them.
struct Block {
    std::string token;
    std::vector<std::variant<int, float>> values;
    std::vector<Block> children;
};

// Serves the children of `root` as the top-level blocks. Reads of the wrong type or past a
// block's values return 0 values read, as the host's readers do at the end of a block.
class ScriptedLoadState {
public:
    ScriptedLoadState(int ioMode, Block root);
    const LWLoadState* state() const { return &state_; }

    // Every ID returned by findBlk, 0 included, and the token lists it was given.
    std::vector<LWID> found;
    std::vector<std::vector<std::string>> searchLists;
    int endCalls = 0;

private:
    struct Level {
        const Block* block;
        std::size_t nextChild = 0;
        std::size_t nextValue = 0;
    };
    static ScriptedLoadState* self(void* data) { return static_cast<ScriptedLoadState*>(data); }

    Block root_;
    std::vector<Level> levels_;
    LWLoadState state_{};
};

} // namespace varnix::test
