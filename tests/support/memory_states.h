// An in-memory save and load state: blocks as a tree, values in a binary encoding (big-endian I4
// and FP, zero-terminated strings).
//
// A test double, so that tests can build blocks byte by byte (cut short, without a string
// terminator, with a wrong tag) and inspect what was written; the reference host's text and
// binary states cannot be made to hold such blocks.
#pragma once

#include "framework/host/lwio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnix::test {

struct MemoryBlock {
    LWID id = 0;
    std::string token;
    bool leaf = false;
    std::vector<unsigned char> data;   // values written directly inside this block
    std::vector<MemoryBlock> children; // nested blocks, in order

    // The first child with `token`, or null.
    const MemoryBlock* child(const std::string& name) const;
    MemoryBlock& addChild(const char* name); // id packed from `name`

    void appendI4(std::int32_t value);
    void appendFP(float value);
    // `terminate` false leaves the string without its zero byte.
    void appendString(const std::string& text, bool terminate = true);
};

class MemorySaveState {
public:
    explicit MemorySaveState(int ioMode = LWIO_SCENE);
    MemorySaveState(const MemorySaveState&) = delete;
    MemorySaveState& operator=(const MemorySaveState&) = delete;

    const LWSaveState* state() const { return &state_; }
    // The outermost level: what a handler writes lands in its data and children.
    const MemoryBlock& root() const { return root_; }

private:
    LWSaveState state_{};
    MemoryBlock root_;
    std::vector<MemoryBlock*> open_; // open_[0] is the root
    friend struct SaveCallbacks;
};

class MemoryLoadState {
public:
    // Reads `root` (which must outlive this state) as the outermost level.
    explicit MemoryLoadState(const MemoryBlock& root, int ioMode = LWIO_SCENE);
    MemoryLoadState(const MemoryLoadState&) = delete;
    MemoryLoadState& operator=(const MemoryLoadState&) = delete;

    const LWLoadState* state() const { return &state_; }

private:
    struct Frame {
        const MemoryBlock* block;
        std::size_t position = 0;  // next data byte
        std::size_t nextChild = 0; // where the block search goes on
    };
    LWLoadState state_{};
    std::vector<Frame> frames_;
    friend struct LoadCallbacks;
};

} // namespace varnix::test
