#include "refhost/state/scene_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace refhost::scene_text {

namespace {

constexpr std::uint32_t kQuietNaN = 0x7FC00000u;
constexpr std::uint32_t kNegativeQuietNaN = 0xFFC00000u;

std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isPlainWord(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '{' || c == '}') return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string formatFloat(float value) {
    if (std::isnan(value)) {
        std::uint32_t bits = bitsOf(value);
        if (bits == kQuietNaN) return "nan";
        if (bits == kNegativeQuietNaN) return "-nan";
        char buf[32];
        std::snprintf(buf, sizeof buf, "nan(0x%08X)", static_cast<unsigned>(bits));
        return buf;
    }
    // Shortest round-trip spelling; locale-independent, and "inf"/"-inf" for infinities.
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string formatInt(std::int64_t value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string quoteString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                static const char kHex[] = "0123456789ABCDEF";
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::optional<float> parseFloat(std::string_view token) {
    if (token.empty()) return std::nullopt;
    // NaN with its bit pattern: nan(0xHHHHHHHH).
    if (token.size() == 15 && token.substr(0, 6) == "nan(0x" && token.back() == ')') {
        std::uint32_t bits = 0;
        for (char c : token.substr(6, 8)) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            bits = (bits << 4) | static_cast<std::uint32_t>(d);
        }
        float f = floatOf(bits);
        if (!std::isnan(f)) return std::nullopt;
        return f;
    }
    // from_chars takes no leading '+'; scene text written by hand may have one.
    std::string_view body = token;
    if (body.front() == '+') {
        body.remove_prefix(1);
        if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
    }
    const char* first = body.data();
    const char* last = body.data() + body.size();
    float value = 0.0f;
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
        // Out of the float range: too small becomes a signed zero, too large is rejected.
        double wide = 0.0;
        auto wideResult = std::from_chars(first, last, wide);
        if (wideResult.ptr != last) return std::nullopt;
        bool tiny = wideResult.ec == std::errc() ? std::fabs(wide) < 1.0 : false;
        if (wideResult.ec == std::errc::result_out_of_range) {
            std::size_t e = body.find_first_of("eE");
            tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        }
        if (!tiny) return std::nullopt;
        return body.front() == '-' ? -0.0f : 0.0f;
    }
    if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInt(std::string_view token, std::int64_t min, std::int64_t max) {
    if (token.empty()) return std::nullopt;
    std::string_view body = token;
    if (body.front() == '+') body.remove_prefix(1);
    if (body.empty() || body.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto result = std::from_chars(body.data(), body.data() + body.size(), value, 10);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::optional<std::string> unquoteString(std::string_view token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
    std::string out;
    out.reserve(token.size() - 2);
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
        char c = token[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= token.size()) return std::nullopt; // a backslash just before the closing quote
        char e = token[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'x': {
            if (i + 3 >= token.size()) return std::nullopt;
            int hi = hexDigit(token[i + 1]);
            int lo = hexDigit(token[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>((hi << 4) | lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::string blockWord(const LWBlockIdent& ident) {
    if (ident.token != nullptr && isPlainWord(ident.token)) return ident.token;
    std::string chars(4, ' ');
    for (int i = 0; i < 4; ++i)
        chars[i] = static_cast<char>((ident.id >> (24 - 8 * i)) & 0xFF);
    if (isPlainWord(chars)) return chars;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(ident.id));
    return buf;
}

Token nextToken(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    Token t;
    t.begin = i;
    if (i >= text.size()) {
        t.kind = TokenKind::End;
        t.begin = t.end = text.size();
        return t;
    }
    char c = text[i];
    if (c == '{' || c == '}') {
        t.kind = c == '{' ? TokenKind::Open : TokenKind::Close;
        t.end = i + 1;
        return t;
    }
    if (c == '"') {
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != '\n') {
            if (text[j] == '\\') {
                if (j + 1 < text.size() && text[j + 1] != '\n') {
                    j += 2;
                    continue;
                }
                break;
            }
            if (text[j] == '"') {
                t.kind = TokenKind::Quoted;
                t.end = j + 1;
                return t;
            }
            ++j;
        }
        // No closing quote on this line: the token is unusable; it ends with the line.
        while (j < text.size() && text[j] != '\n')
            ++j;
        t.kind = TokenKind::BadQuoted;
        t.end = j;
        return t;
    }
    std::size_t j = i;
    while (j < text.size() && !isSpace(text[j]))
        ++j;
    t.kind = TokenKind::Word;
    t.end = j;
    return t;
}

std::size_t skipBlockRest(std::string_view text, std::size_t from) {
    int nesting = 1;
    std::size_t pos = from;
    for (;;) {
        Token t = nextToken(text, pos);
        if (t.kind == TokenKind::End) return text.size();
        pos = t.end;
        if (t.kind == TokenKind::Open) {
            ++nesting;
        } else if (t.kind == TokenKind::Close) {
            if (--nesting == 0) return pos;
        }
    }
}

namespace {

// The indentation (spaces and tabs) of the line that holds `offset`.
std::size_t indentOf(std::string_view text, std::size_t offset) {
    std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    start = start == std::string_view::npos || offset == 0 ? 0 : start + 1;
    std::size_t i = start;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i - start;
}

std::string unclosed(std::string_view text, std::size_t open) {
    const Token name = nextToken(text, open + 1);
    const std::string_view word =
        name.kind == TokenKind::Word ? name.text(text) : std::string_view("?");
    return "block \"" + std::string(word) + "\" has no closing '}'";
}

} // namespace

std::optional<BlockFault> checkBlocks(std::string_view text) {
    std::vector<std::size_t> open; // offsets of the `{` of the blocks entered
    std::optional<std::size_t> suspect;
    for (std::size_t pos = 0;;) {
        const Token t = nextToken(text, pos);
        if (t.kind == TokenKind::End) break;
        pos = t.end;
        if (t.kind == TokenKind::Open) {
            open.push_back(t.begin);
        } else if (t.kind == TokenKind::Close) {
            if (open.empty()) return BlockFault{t.begin, "'}' closes no block"};
            if (!suspect && indentOf(text, t.begin) < indentOf(text, open.back()))
                suspect = open.back();
            open.pop_back();
        }
    }
    if (open.empty()) return std::nullopt;
    const std::size_t culprit = suspect.value_or(open.back());
    return BlockFault{culprit, unclosed(text, culprit)};
}

} // namespace refhost::scene_text
