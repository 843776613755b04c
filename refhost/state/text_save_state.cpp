#include "refhost/state/text_save_state.h"

#include "refhost/state/scene_text.h"

namespace refhost {

namespace {

TextSaveState& self(void* data) {
    return *static_cast<TextSaveState*>(data);
}

template <typename T> void writeInts(void* data, const T* vals, int count) {
    if (vals == nullptr || count <= 0) return;
    std::vector<std::string> tokens;
    tokens.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tokens.push_back(scene_text::formatInt(vals[i]));
    self(data).writeTokens(tokens);
}

void writeRaw(void* data, const char* buf, int len) {
    writeInts(data, reinterpret_cast<const unsigned char*>(buf), len);
}
void writeI1(void* data, const char* vals, int count) {
    writeInts(data, reinterpret_cast<const signed char*>(vals), count);
}
void writeI2(void* data, const short* vals, int count) {
    writeInts(data, vals, count);
}
void writeI4(void* data, const int* vals, int count) {
    writeInts(data, vals, count);
}
void writeU1(void* data, const unsigned char* vals, int count) {
    writeInts(data, vals, count);
}
void writeU2(void* data, const unsigned short* vals, int count) {
    writeInts(data, vals, count);
}
void writeU4(void* data, const unsigned int* vals, int count) {
    writeInts(data, vals, count);
}

void writeFP(void* data, const float* vals, int count) {
    if (vals == nullptr || count <= 0) return;
    std::vector<std::string> tokens;
    tokens.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tokens.push_back(scene_text::formatFloat(vals[i]));
    self(data).writeTokens(tokens);
}

void writeStr(void* data, const char* str) {
    self(data).writeTokens({scene_text::quoteString(str != nullptr ? str : "")});
}

void beginBlk(void* data, const LWBlockIdent* ident, int leaf) {
    self(data).beginBlock(ident, leaf != 0);
}
void endBlk(void* data) {
    self(data).endBlock();
}
int blockDepth(void* data) {
    return self(data).depth();
}

} // namespace

TextSaveState::TextSaveState() {
    table_.ioMode = LWIO_SCENE;
    table_.writeData = this;
    table_.write = writeRaw;
    table_.writeI1 = writeI1;
    table_.writeI2 = writeI2;
    table_.writeI4 = writeI4;
    table_.writeU1 = writeU1;
    table_.writeU2 = writeU2;
    table_.writeU4 = writeU4;
    table_.writeFP = writeFP;
    table_.writeStr = writeStr;
    table_.beginBlk = beginBlk;
    table_.endBlk = endBlk;
    table_.depth = blockDepth;
}

void TextSaveState::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
}

void TextSaveState::indent(int level) {
    text_.append(static_cast<std::size_t>(level) * 2, ' ');
}

void TextSaveState::breakOpenLine() {
    if (!frames_.empty() && frames_.back().lineOpen) {
        text_ += '\n';
        frames_.back().lineOpen = false;
    }
}

void TextSaveState::writeTokens(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    if (!frames_.empty() && frames_.back().lineOpen) {
        for (const std::string& t : tokens) {
            text_ += ' ';
            text_ += t;
        }
        return;
    }
    indent(depth());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) text_ += ' ';
        text_ += tokens[i];
    }
    text_ += '\n';
}

void TextSaveState::beginBlock(const LWBlockIdent* ident, bool leaf) {
    breakOpenLine();
    std::string word;
    if (ident == nullptr) {
        fail("a block was opened without an ID");
        word = "0x00000000";
    } else {
        word = scene_text::blockWord(*ident);
    }
    indent(depth());
    text_ += "{ ";
    text_ += word;
    if (!leaf) text_ += '\n';
    frames_.push_back(Frame{leaf});
}

void TextSaveState::endBlock() {
    if (frames_.empty()) {
        fail("a block was ended that was never opened");
        return;
    }
    Frame frame = frames_.back();
    frames_.pop_back();
    if (frame.lineOpen) {
        text_ += " }\n";
    } else {
        indent(depth());
        text_ += "}\n";
    }
}

const std::string& TextSaveState::finish() {
    if (!frames_.empty()) {
        fail(std::to_string(frames_.size()) + " block(s) left open by the handler");
        while (!frames_.empty())
            endBlock();
    }
    return text_;
}

} // namespace refhost
