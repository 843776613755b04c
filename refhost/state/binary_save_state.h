// The save state for object files (LWIO_OBJECT): a handler's writes become the bytes of a shader
// block's data in an LWO2 file.
//
// Encoding, as LWO2 writes its sub-chunks: integers and floats big-endian (FP as the IEEE 754 bits
// of a 32-bit float), strings zero-terminated and padded with one more zero to an even length,
// raw bytes as they are. A block is its four-byte ID, a U2 byte count of its content, the content,
// and one zero pad byte when the count is odd (the count excludes the pad). Every block uses the
// U2 count, nested or not, since the whole data sits inside a sub-chunk already; a block of more
// than 65535 bytes cannot be written and makes the state fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/host/lwio.h"

namespace refhost {

// Not thread-safe; one module callback writes at a time.
class BinarySaveState {
public:
    // Largest block content a U2 count can state.
    static constexpr std::size_t kMaxBlockBytes = 0xFFFF;

    BinarySaveState();
    BinarySaveState(const BinarySaveState&) = delete;
    BinarySaveState& operator=(const BinarySaveState&) = delete;

    // The table handed to a module's save callback; valid while this object lives.
    const LWSaveState* state() const { return &table_; }

    // The bytes written so far; the counts of blocks still open are not yet filled in.
    const std::string& bytes() const { return bytes_; }

    // Closes every block left open (recording an error for them) and returns the bytes.
    const std::string& finish();

    // False after a misuse or an oversized block; the first problem is kept in error(). Data of a
    // failed state must not be stored.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    int depth() const { return static_cast<int>(frames_.size()); }

    // Used by the table's functions.
    void append(const void* data, std::size_t size);
    void appendBigEndian(std::uint32_t value, int bytes);
    void beginBlock(const LWBlockIdent* ident);
    void endBlock();

private:
    struct Frame {
        std::size_t countAt; // offset of the block's U2 count
        LWID id;
    };

    void fail(const std::string& message);

    LWSaveState table_{};
    std::string bytes_;
    std::vector<Frame> frames_;
    std::string error_;
};

} // namespace refhost
