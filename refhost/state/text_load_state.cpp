#include "refhost/state/text_load_state.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

#include "refhost/state/scene_text.h"

namespace refhost {

using scene_text::Token;
using scene_text::TokenKind;

namespace {

TextLoadState& self(void* data) {
    return *static_cast<TextLoadState*>(data);
}

int readRaw(void* data, char* buf, int len) {
    return self(data).readRaw(buf, len);
}
int readI1(void* data, char* vals, int count) {
    return self(data).readInts(reinterpret_cast<signed char*>(vals), count);
}
int readI2(void* data, short* vals, int count) {
    return self(data).readInts(vals, count);
}
int readI4(void* data, int* vals, int count) {
    return self(data).readInts(vals, count);
}
int readU1(void* data, unsigned char* vals, int count) {
    return self(data).readInts(vals, count);
}
int readU2(void* data, unsigned short* vals, int count) {
    return self(data).readInts(vals, count);
}
int readU4(void* data, unsigned int* vals, int count) {
    return self(data).readInts(vals, count);
}
int readFP(void* data, float* vals, int count) {
    return self(data).readFloats(vals, count);
}
int readStr(void* data, char* buf, int max) {
    return self(data).readString(buf, max);
}
LWID findBlk(void* data, const LWBlockIdent* list) {
    return self(data).findBlock(list);
}
void endBlk(void* data) {
    self(data).endBlock();
}
int blockDepth(void* data) {
    return self(data).depth();
}

template <typename T> std::string integerKind() {
    return std::string(std::is_signed_v<T> ? "" : "unsigned ") + std::to_string(sizeof(T) * 8) +
           "-bit integer";
}

// Why `token` is no value of an integer kind: out of the kind's range, or no integer at all.
template <typename T> std::string notAnInteger(std::string_view token) {
    std::string_view digits = token;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    const bool integer = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return "value \"" + std::string(token) + "\" " +
           (integer ? "is out of the range of a " + integerKind<T>() : "is not an integer");
}

std::string notAFloat(std::string_view token) {
    std::string_view body = token;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    double wide = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), wide);
    const bool number = !body.empty() && end == body.data() + body.size() &&
                        (error == std::errc() || error == std::errc::result_out_of_range);
    return "value \"" + std::string(token) + "\" " +
           (number ? "is out of the range of a 32-bit float" : "is not a number");
}

} // namespace

TextLoadState::TextLoadState(std::string text) : text_(std::move(text)) {
    table_.ioMode = LWIO_SCENE;
    table_.readData = this;
    table_.read = refhost::readRaw;
    table_.readI1 = readI1;
    table_.readI2 = readI2;
    table_.readI4 = readI4;
    table_.readU1 = readU1;
    table_.readU2 = readU2;
    table_.readU4 = readU4;
    table_.readFP = readFP;
    table_.readStr = readStr;
    table_.findBlk = findBlk;
    table_.endBlk = endBlk;
    table_.depth = blockDepth;
    if (auto blocks = scene_text::checkBlocks(text_))
        fault_ = Fault{blocks->offset, std::move(blocks->reason)};
}

void TextLoadState::noteFault(std::size_t offset, std::string reason) {
    if (!fault_) fault_ = Fault{offset, std::move(reason)};
}

std::size_t TextLoadState::lineAt(std::size_t offset) const {
    std::size_t end = std::min(offset, text_.size());
    return 1 + static_cast<std::size_t>(std::count(
                   text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

template <typename T> int TextLoadState::readInts(T* vals, int count) {
    if (vals == nullptr || count <= 0) return 0;
    int n = 0;
    while (n < count) {
        Token t = scene_text::nextToken(text_, pos_);
        if (t.kind != TokenKind::Word) break;
        auto value = scene_text::parseInt(t.text(text_), std::numeric_limits<T>::min(),
                                          std::numeric_limits<T>::max());
        if (!value) {
            noteFault(t.begin, notAnInteger<T>(t.text(text_)));
            break;
        }
        vals[n++] = static_cast<T>(*value);
        pos_ = t.end;
    }
    return n;
}

int TextLoadState::readRaw(char* buf, int len) {
    if (buf == nullptr || len <= 0) return 0;
    int n = readInts(reinterpret_cast<unsigned char*>(buf), len);
    return n > 0 ? n : -1;
}

int TextLoadState::readFloats(float* vals, int count) {
    if (vals == nullptr || count <= 0) return 0;
    int n = 0;
    while (n < count) {
        Token t = scene_text::nextToken(text_, pos_);
        if (t.kind != TokenKind::Word) break;
        auto value = scene_text::parseFloat(t.text(text_));
        if (!value) {
            noteFault(t.begin, notAFloat(t.text(text_)));
            break;
        }
        vals[n++] = *value;
        pos_ = t.end;
    }
    return n;
}

int TextLoadState::readString(char* buf, int max) {
    if (buf == nullptr || max <= 0) return -1;
    Token t = scene_text::nextToken(text_, pos_);
    std::string value;
    if (t.kind == TokenKind::Quoted) {
        auto unquoted = scene_text::unquoteString(t.text(text_));
        if (!unquoted) {
            noteFault(t.begin, "string " + std::string(t.text(text_)) + " holds a bad escape");
            return -1;
        }
        value = std::move(*unquoted);
    } else if (t.kind == TokenKind::Word) {
        value = std::string(t.text(text_)); // a bare word, as a person may type it
    } else {
        if (t.kind == TokenKind::BadQuoted)
            noteFault(t.begin, "string has no closing quote on its line");
        return -1;
    }
    pos_ = t.end;
    // Stop at an embedded zero as a C string would; cut to `max - 1` bytes.
    std::size_t len = std::min(value.size(), std::strlen(value.c_str()));
    len = std::min(len, static_cast<std::size_t>(max - 1));
    std::memcpy(buf, value.data(), len);
    buf[len] = '\0';
    return static_cast<int>(len);
}

LWID TextLoadState::findBlock(const LWBlockIdent* list) {
    for (;;) {
        Token t = scene_text::nextToken(text_, pos_);
        switch (t.kind) {
        case TokenKind::End:
        case TokenKind::Close:
            pos_ = t.begin;
            return 0; // the enclosing block ends here
        case TokenKind::Word:
        case TokenKind::Quoted:
        case TokenKind::BadQuoted:
            pos_ = t.end;
            continue; // values nobody asked for
        case TokenKind::Open:
            break;
        }
        Token name = scene_text::nextToken(text_, t.end);
        if (name.kind == TokenKind::Word && list != nullptr) {
            std::string_view word = name.text(text_);
            for (const LWBlockIdent* b = list; b->id != 0 || b->token != nullptr; ++b) {
                if (b->id != 0 && scene_text::blockWord(*b) == word) {
                    pos_ = name.end;
                    ++depth_;
                    return b->id;
                }
            }
        }
        pos_ = scene_text::skipBlockRest(text_, t.end);
    }
}

void TextLoadState::endBlock() {
    if (depth_ == 0) return;
    pos_ = scene_text::skipBlockRest(text_, pos_);
    --depth_;
}

} // namespace refhost
