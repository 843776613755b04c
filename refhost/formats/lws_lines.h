// Line-by-line reading of scene text with number parsing that reports the file and line of every
// fault. Lines end with "\n", "\r\n" or "\r"; tokens are separated by spaces and tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace refhost {

class LwsLines {
public:
    // `text` must outlive this object; `file` names it in errors.
    LwsLines(std::string_view text, std::string file);

    bool atEnd() const { return index_ >= lines_.size(); }
    void next() { ++index_; }
    std::size_t lineNumber() const { return index_ + 1; } // 1-based
    std::string_view line() const;                        // the current line, without its end
    std::vector<std::string_view> tokens() const;         // the current line's tokens
    // The current line after its first `skipTokens` tokens, with outer spaces removed (names and
    // paths that may hold spaces).
    std::string rest(std::size_t skipTokens) const;

    // The current line starts a `{ … }` block; moves past its closing `}` (blocks nest). A block
    // without its `}` is an error naming the line that opened it.
    void skipBlock();

    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(std::size_t line, const std::string& message) const;

    // Values of the current line's tokens; a malformed or out-of-range token fails.
    double number(std::string_view token) const;
    long long integer(std::string_view token, long long min, long long max) const;
    std::uint32_t hexId(std::string_view token) const;
    // Token `i` of `tokens`; fails naming `what` when the line is too short.
    static std::string_view arg(const LwsLines& in, const std::vector<std::string_view>& tokens,
                                std::size_t i, const char* what);

    const std::string& file() const { return file_; }

private:
    std::vector<std::string_view> lines_;
    std::size_t index_ = 0;
    std::string file_;
};

} // namespace refhost
