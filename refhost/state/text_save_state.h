// The save state for scene files (LWIO_SCENE): a handler's writes become the text that sits
// between `Plugin …` and `EndPlugin` (encoding in scene_text.h).
#pragma once

#include <string>
#include <vector>

#include "framework/host/lwio.h"

namespace refhost {

// Layout: block contents are indented two spaces per level; a non-leaf block opens with a
// `{ TOKEN` line and closes with a `}` line; each write call puts its values on one line, except
// inside a leaf block, whose values follow `{ TOKEN` on the same line up to its ` }`. A block
// opened inside a leaf block breaks the leaf's line, so the text stays well nested either way.
//
// Not thread-safe; one module callback writes at a time.
class TextSaveState {
public:
    TextSaveState();
    TextSaveState(const TextSaveState&) = delete;
    TextSaveState& operator=(const TextSaveState&) = delete;

    // The table handed to a module's save callback; valid while this object lives.
    const LWSaveState* state() const { return &table_; }

    // The text written so far (lines ending in '\n'); blocks still open are not closed here.
    const std::string& text() const { return text_; }

    // Closes every block left open (recording an error for them) and returns the text, which is
    // then always well nested.
    const std::string& finish();

    // False after a misuse: a null block ident, an end without an open block, a block left open
    // at finish(). The first problem is kept in error().
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    int depth() const { return static_cast<int>(frames_.size()); }

    // Used by the table's functions.
    void writeTokens(const std::vector<std::string>& tokens);
    void beginBlock(const LWBlockIdent* ident, bool leaf);
    void endBlock();

private:
    struct Frame {
        bool lineOpen; // a leaf block whose `{ TOKEN …` line is still being filled
    };

    void fail(const std::string& message);
    void breakOpenLine();
    void indent(int level);

    LWSaveState table_{};
    std::string text_;
    std::vector<Frame> frames_;
    std::string error_;
};

} // namespace refhost
