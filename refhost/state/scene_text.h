// The text encoding of handler data inside `Plugin … EndPlugin` in scene files: how single values
// are spelled, and how the text is cut into tokens.
//
// Lines hold whitespace-separated tokens. A block opens with `{ TOKEN` and closes with `}`; a
// leaf block may sit on one line (`{ SEED 1229870164 42 }`). Integers are decimal. Floats use the
// shortest spelling that reads back as the identical 32-bit value; infinities are `inf`/`-inf`,
// the two default quiet NaNs `nan`/`-nan`, any other NaN `nan(0xHHHHHHHH)` with its full bit
// pattern. Strings are double-quoted; `\\`, `\"`, `\n`, `\r`, `\t` and `\xHH` (every other byte
// below 0x20 and 0x7F) are escaped, bytes from 0x80 up are kept as they are, so any 8-bit text
// round-trips and a line never holds a raw line break. Raw bytes are written as unsigned decimal
// tokens, one per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/host/lwio.h"

namespace refhost::scene_text {

// ---- Values ---------------------------------------------------------------------------------

std::string formatFloat(float value);
std::string formatInt(std::int64_t value);
std::string quoteString(std::string_view bytes);

// Parse one whole token; nullopt when the token is not a value of that kind or out of range.
// Floats out of the 32-bit range are rejected; values too small for a subnormal become a signed
// zero.
std::optional<float> parseFloat(std::string_view token);
std::optional<std::int64_t> parseInt(std::string_view token, std::int64_t min, std::int64_t max);
// `token` includes both quotes; nullopt for a bad escape.
std::optional<std::string> unquoteString(std::string_view token);

// The word that names a block in text: the ident's token when it is a plain word (printable
// ASCII without spaces, quotes or braces), else the ID's four characters when those are plain,
// else the ID as `0xHHHHHHHH`. Reader and writer both use it, so a block written with an ident
// is found again with the same ident.
std::string blockWord(const LWBlockIdent& ident);

// ---- Tokens ---------------------------------------------------------------------------------

enum class TokenKind {
    End,       // no more text
    Open,      // `{`
    Close,     // `}`
    Word,      // a bare run of non-space bytes
    Quoted,    // a complete quoted string
    BadQuoted, // a quote without its closing quote on the same line (runs to the line's end)
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t begin = 0; // byte offsets into the text; [begin, end)
    std::size_t end = 0;
    std::string_view text(std::string_view all) const { return all.substr(begin, end - begin); }
};

// The token that starts at or after `from`. Never reads outside `text`.
Token nextToken(std::string_view text, std::size_t from);

// Skips the rest of a block whose `{` has been consumed: returns the offset just past its
// matching `}`, or the text's end when the block is not closed.
std::size_t skipBlockRest(std::string_view text, std::size_t from);

// A fault of the block structure: where it is (a byte offset into the text) and what it is.
struct BlockFault {
    std::size_t offset = 0;
    std::string reason;
};

// The first fault of the text's block structure, or nothing when every `{` has its `}`.
// A `}` that closes no block is reported where it stands. When the text ends inside a block, the
// block reported is the one whose `}` is most likely the missing one: the first block closed by a
// `}` indented less than its own `{` line (the `}` that by its indentation belongs to an outer
// block), else the innermost block still open.
std::optional<BlockFault> checkBlocks(std::string_view text);

} // namespace refhost::scene_text
