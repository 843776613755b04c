// The load state for object files (LWIO_OBJECT): reads a shader block's data in the encoding of
// binary_save_state.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/host/lwio.h"

namespace refhost {

// Every read is bounded by the end of the block entered last (the whole data at depth 0) and
// never reads past it:
// - a typed read returns how many whole values fit (0 at the end);
// - a string without its terminator inside the block reads as -1 and moves to the block's end,
//   since nothing after it can be trusted;
// - findBlk returns the ID of the next block at this level whose ID is in the list, skipping the
//   others; it returns 0 at the end of the enclosing block, and also when a block header is cut
//   short or a block's count runs past its parent (the position then moves to the parent's end);
// - endBlk moves to the end of the block entered last (past its pad byte).
//
// Not thread-safe; one module callback reads at a time.
class BinaryLoadState {
public:
    explicit BinaryLoadState(std::string bytes);
    BinaryLoadState(const BinaryLoadState&) = delete;
    BinaryLoadState& operator=(const BinaryLoadState&) = delete;

    // The table handed to a module's load callback; valid while this object lives.
    const LWLoadState* state() const { return &table_; }

    int depth() const { return static_cast<int>(blocks_.size()); }
    // Byte offset of the next unread byte (for error messages naming the place).
    std::size_t offset() const { return pos_; }

    // Used by the table's functions.
    int readRaw(char* buf, int len);
    // Up to `count` big-endian values of `width` bytes each, handed to `store(i, bits)`.
    template <typename Store> int readWords(int count, int width, Store store);
    int readString(char* buf, int max);
    LWID findBlock(const LWBlockIdent* list);
    void endBlock();

private:
    struct Block {
        std::size_t begin; // offsets of the content, without the pad
        std::size_t end;
    };

    std::size_t limit() const { return blocks_.empty() ? bytes_.size() : blocks_.back().end; }
    std::uint32_t bigEndianAt(std::size_t at, int width) const;

    LWLoadState table_{};
    std::string bytes_;
    std::size_t pos_ = 0;
    std::vector<Block> blocks_; // the entered blocks, innermost last
};

} // namespace refhost
