#include "refhost/formats/lws_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "refhost/formats/format_error.h"

namespace refhost {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

LwsLines::LwsLines(std::string_view text, std::string file) : file_(std::move(file)) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines_.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
}

std::string_view LwsLines::line() const {
    return atEnd() ? std::string_view() : lines_[index_];
}

std::vector<std::string_view> LwsLines::tokens() const {
    std::vector<std::string_view> out;
    std::string_view s = line();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        std::size_t b = i;
        while (i < s.size() && !isSpace(s[i]))
            ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

std::string LwsLines::rest(std::size_t skipTokens) const {
    std::string_view s = trim(line());
    for (std::size_t t = 0; t < skipTokens && !s.empty(); ++t) {
        std::size_t i = 0;
        while (i < s.size() && !isSpace(s[i]))
            ++i;
        s = trim(s.substr(i));
    }
    return std::string(s);
}

void LwsLines::skipBlock() {
    std::size_t opened = lineNumber();
    int depth = 0;
    for (; !atEnd(); next()) {
        std::string_view t = trim(line());
        if (!t.empty() && t.front() == '{')
            ++depth;
        else if (t == "}" && --depth == 0) {
            next();
            return;
        }
    }
    failAt(opened, "block opened here has no closing '}'");
}

void LwsLines::failAt(std::size_t line, const std::string& message) const {
    throw FormatError(file_, "line " + std::to_string(line), message);
}

void LwsLines::fail(const std::string& message) const {
    failAt(std::min(lineNumber(), lines_.size() + 1), message);
}

double LwsLines::number(std::string_view token) const {
    double v = 0.0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v))
        fail("'" + std::string(token) + "' is not a number");
    return v;
}

long long LwsLines::integer(std::string_view token, long long min, long long max) const {
    long long v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size())
        fail("'" + std::string(token) + "' is not an integer");
    if (v < min || v > max)
        fail(std::to_string(v) + " is out of range (" + std::to_string(min) + " to " +
             std::to_string(max) + ")");
    return v;
}

std::uint32_t LwsLines::hexId(std::string_view token) const {
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v, 16);
    if (ec != std::errc() || end != token.data() + token.size() || token.size() > 8)
        fail("'" + std::string(token) + "' is not an item ID");
    return v;
}

std::string_view LwsLines::arg(const LwsLines& in, const std::vector<std::string_view>& tokens,
                               std::size_t i, const char* what) {
    if (i >= tokens.size())
        in.fail(std::string(tokens.empty() ? "statement" : std::string(tokens[0])) + " lacks its " +
                what);
    return tokens[i];
}

} // namespace refhost
