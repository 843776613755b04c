#include "refhost/state/binary_save_state.h"

#include <cstdint>
#include <cstring>

#include "refhost/state/scene_text.h"

namespace refhost {

namespace {

BinarySaveState& self(void* data) {
    return *static_cast<BinarySaveState*>(data);
}

template <typename T> void writeValues(void* data, const T* vals, int count) {
    if (vals == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        if constexpr (sizeof(T) == 4) {
            std::memcpy(&bits, &vals[i], 4);
        } else {
            bits = static_cast<std::uint32_t>(vals[i]); // sign bits above the width are dropped
        }
        self(data).appendBigEndian(bits, static_cast<int>(sizeof(T)));
    }
}

void writeRaw(void* data, const char* buf, int len) {
    if (buf == nullptr || len <= 0) return;
    self(data).append(buf, static_cast<std::size_t>(len));
}
void writeI1(void* data, const char* vals, int count) {
    writeValues(data, vals, count);
}
void writeI2(void* data, const short* vals, int count) {
    writeValues(data, vals, count);
}
void writeI4(void* data, const int* vals, int count) {
    writeValues(data, vals, count);
}
void writeU1(void* data, const unsigned char* vals, int count) {
    writeValues(data, vals, count);
}
void writeU2(void* data, const unsigned short* vals, int count) {
    writeValues(data, vals, count);
}
void writeU4(void* data, const unsigned int* vals, int count) {
    writeValues(data, vals, count);
}
void writeFP(void* data, const float* vals, int count) {
    writeValues(data, vals, count);
}

void writeStr(void* data, const char* str) {
    const char* s = str != nullptr ? str : "";
    std::size_t len = std::strlen(s);
    self(data).append(s, len + 1);
    if ((len + 1) % 2 != 0) self(data).append("", 1);
}

void beginBlk(void* data, const LWBlockIdent* ident, int) {
    self(data).beginBlock(ident);
}
void endBlk(void* data) {
    self(data).endBlock();
}
int blockDepth(void* data) {
    return self(data).depth();
}

} // namespace

BinarySaveState::BinarySaveState() {
    table_.ioMode = LWIO_OBJECT;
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

void BinarySaveState::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
}

void BinarySaveState::append(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
}

void BinarySaveState::appendBigEndian(std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void BinarySaveState::beginBlock(const LWBlockIdent* ident) {
    LWID id = 0;
    if (ident == nullptr) {
        fail("a block was opened without an ID");
    } else {
        id = ident->id;
    }
    appendBigEndian(id, 4);
    frames_.push_back(Frame{bytes_.size(), id});
    appendBigEndian(0, 2); // the count, filled in by endBlock
}

void BinarySaveState::endBlock() {
    if (frames_.empty()) {
        fail("a block was ended that was never opened");
        return;
    }
    Frame frame = frames_.back();
    frames_.pop_back();
    const std::size_t size = bytes_.size() - (frame.countAt + 2);
    std::size_t stated = size;
    if (size > kMaxBlockBytes) {
        fail("block \"" + scene_text::blockWord(LWBlockIdent{frame.id, nullptr}) + "\" holds " +
             std::to_string(size) + " bytes; an object file allows at most " +
             std::to_string(kMaxBlockBytes));
        stated = kMaxBlockBytes;
    }
    bytes_[frame.countAt] = static_cast<char>((stated >> 8) & 0xFF);
    bytes_[frame.countAt + 1] = static_cast<char>(stated & 0xFF);
    if (size % 2 != 0) bytes_ += '\0';
}

const std::string& BinarySaveState::finish() {
    if (!frames_.empty()) {
        fail(std::to_string(frames_.size()) + " block(s) left open by the handler");
        while (!frames_.empty())
            endBlock();
    }
    return bytes_;
}

} // namespace refhost
