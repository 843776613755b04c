// The load state for scene files (LWIO_SCENE): reads the text a TextSaveState wrote (or a person
// edited) between `Plugin …` and `EndPlugin` (encoding in scene_text.h).
#pragma once

#include <cstddef>
#include <string>

#include "framework/host/lwio.h"

namespace refhost {

// Reading never goes past the text or past the `}` of the block entered last: a typed read stops
// at the first token that is not a value of its kind (a brace, the end, a malformed number or
// string) and returns how many values it read, leaving that token in place. findBlk skips values
// and blocks that are not asked for and returns 0 at the `}` of the enclosing block (or at the
// end of the text); endBlk skips the rest of the current block including its `}`.
//
// Not thread-safe; one module callback reads at a time.
class TextLoadState {
public:
    explicit TextLoadState(std::string text);
    TextLoadState(const TextLoadState&) = delete;
    TextLoadState& operator=(const TextLoadState&) = delete;

    // The table handed to a module's load callback; valid while this object lives.
    const LWLoadState* state() const { return &table_; }

    int depth() const { return depth_; }
    // Where reading stands, for error messages naming the place: the byte offset of the next
    // unread token and its line (1-based) within the text.
    std::size_t offset() const { return pos_; }
    std::size_t line() const;

    // Used by the table's functions.
    template <typename T> int readInts(T* vals, int count);
    int readRaw(char* buf, int len);
    int readFloats(float* vals, int count);
    int readString(char* buf, int max);
    LWID findBlock(const LWBlockIdent* list);
    void endBlock();

private:
    LWLoadState table_{};
    std::string text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

} // namespace refhost
