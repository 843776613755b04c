// The load state for scene files (LWIO_SCENE): reads the text a TextSaveState wrote (or a person
// edited) between `Plugin …` and `EndPlugin` (encoding in scene_text.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "framework/host/lwio.h"

namespace refhost {

// Reading never goes past the text or past the `}` of the block entered last: a typed read stops
// at the first token that is not a value of its kind (a brace, the end, a malformed number or
// string) and returns how many values it read, leaving that token in place. findBlk skips values
// and blocks that are not asked for and returns 0 at the `}` of the enclosing block (or at the
// end of the text); endBlk skips the rest of the current block including its `}`.
//
// Faults are kept, not hidden: a module cannot tell a short block from a broken one through the
// load state's table, so the host asks fault() after the load (and before it, for the block
// structure) and refuses what the module would otherwise apply as defaults.
//
// Not thread-safe; one module callback reads at a time.
class TextLoadState {
public:
    explicit TextLoadState(std::string text);
    TextLoadState(const TextLoadState&) = delete;
    TextLoadState& operator=(const TextLoadState&) = delete;

    // The table handed to a module's load callback; valid while this object lives.
    const LWLoadState* state() const { return &table_; }

    // What is wrong with the text, and where (a byte offset into it).
    struct Fault {
        std::size_t offset = 0;
        std::string reason; // e.g. `value "1e39" is out of the range of a 32-bit float`
    };
    // The first fault met: from construction on, the block structure (a `{` without its `}`, a
    // `}` that closes no block; see scene_text::checkBlocks); then the first token a typed read
    // stopped at because it is not a value of the asked kind (a malformed number, a number out of
    // the kind's range, a string without its closing quote or with a bad escape). Reads that stop
    // at a brace or at the end of the text are no fault: the block is short, and the module says
    // so itself.
    const std::optional<Fault>& fault() const { return fault_; }

    int depth() const { return depth_; }
    // Where reading stands, for error messages naming the place: the byte offset of the next
    // unread token and its line (1-based) within the text.
    std::size_t offset() const { return pos_; }
    std::size_t line() const { return lineAt(pos_); }
    // The line (1-based) of byte `offset`.
    std::size_t lineAt(std::size_t offset) const;

    // Used by the table's functions.
    template <typename T> int readInts(T* vals, int count);
    int readRaw(char* buf, int len);
    int readFloats(float* vals, int count);
    int readString(char* buf, int max);
    LWID findBlock(const LWBlockIdent* list);
    void endBlock();

private:
    void noteFault(std::size_t offset, std::string reason);

    LWLoadState table_{};
    std::string text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::optional<Fault> fault_;
};

} // namespace refhost
