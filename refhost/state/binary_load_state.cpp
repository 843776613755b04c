#include "refhost/state/binary_load_state.h"

#include <cstdint>
#include <cstring>

namespace refhost {

namespace {

BinaryLoadState& self(void* data) {
    return *static_cast<BinaryLoadState*>(data);
}

template <typename T> int readValues(void* data, T* vals, int count) {
    if (vals == nullptr) return 0;
    return self(data).readWords(count, static_cast<int>(sizeof(T)),
                                [vals](int i, std::uint32_t bits) {
                                    if constexpr (sizeof(T) == 4) {
                                        std::memcpy(&vals[i], &bits, 4);
                                    } else {
                                        // Narrow through the unsigned type of the same width: keeps
                                        // the two's complement bits.
                                        using U = std::make_unsigned_t<T>;
                                        vals[i] = static_cast<T>(static_cast<U>(bits));
                                    }
                                });
}

int readRaw(void* data, char* buf, int len) {
    return self(data).readRaw(buf, len);
}
int readI1(void* data, char* vals, int count) {
    return readValues(data, vals, count);
}
int readI2(void* data, short* vals, int count) {
    return readValues(data, vals, count);
}
int readI4(void* data, int* vals, int count) {
    return readValues(data, vals, count);
}
int readU1(void* data, unsigned char* vals, int count) {
    return readValues(data, vals, count);
}
int readU2(void* data, unsigned short* vals, int count) {
    return readValues(data, vals, count);
}
int readU4(void* data, unsigned int* vals, int count) {
    return readValues(data, vals, count);
}
int readFP(void* data, float* vals, int count) {
    return readValues(data, vals, count);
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

constexpr std::size_t kBlockHeaderBytes = 6; // ID4 + U2 count

} // namespace

BinaryLoadState::BinaryLoadState(std::string bytes) : bytes_(std::move(bytes)) {
    table_.ioMode = LWIO_OBJECT;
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
}

std::uint32_t BinaryLoadState::bigEndianAt(std::size_t at, int width) const {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes_[at + static_cast<std::size_t>(i)]);
    return value;
}

template <typename Store> int BinaryLoadState::readWords(int count, int width, Store store) {
    if (count <= 0) return 0;
    // Sizes in std::size_t: a count of two billion must not overflow the byte arithmetic.
    std::size_t available = (limit() - pos_) / static_cast<std::size_t>(width);
    int n = static_cast<int>(std::min<std::size_t>(available, static_cast<std::size_t>(count)));
    for (int i = 0; i < n; ++i) {
        store(i, bigEndianAt(pos_, width));
        pos_ += static_cast<std::size_t>(width);
    }
    return n;
}

int BinaryLoadState::readRaw(char* buf, int len) {
    if (buf == nullptr || len <= 0) return 0;
    std::size_t n = std::min<std::size_t>(limit() - pos_, static_cast<std::size_t>(len));
    if (n == 0) return -1;
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
}

int BinaryLoadState::readString(char* buf, int max) {
    if (buf == nullptr || max <= 0) return -1;
    const std::size_t end = limit();
    const void* zero = std::memchr(bytes_.data() + pos_, '\0', end - pos_);
    if (zero == nullptr) {
        pos_ = end; // an unterminated string: the rest of the block is unusable
        return -1;
    }
    std::size_t len =
        static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes_.data() + pos_));
    std::size_t kept = std::min(len, static_cast<std::size_t>(max - 1));
    std::memcpy(buf, bytes_.data() + pos_, kept);
    buf[kept] = '\0';
    pos_ += len + 1;
    if ((len + 1) % 2 != 0 && pos_ < end) ++pos_; // the pad to an even length
    return static_cast<int>(kept);
}

LWID BinaryLoadState::findBlock(const LWBlockIdent* list) {
    const std::size_t end = limit();
    while (end - pos_ >= kBlockHeaderBytes) {
        LWID id = bigEndianAt(pos_, 4);
        std::size_t size = bigEndianAt(pos_ + 4, 2);
        std::size_t content = pos_ + kBlockHeaderBytes;
        if (size > end - content) break; // runs past its parent: the rest is unusable
        bool wanted = false;
        for (const LWBlockIdent* b = list; b != nullptr && (b->id != 0 || b->token != nullptr); ++b)
            if (b->id != 0 && b->id == id) wanted = true;
        if (wanted) {
            pos_ = content;
            blocks_.push_back(Block{content, content + size});
            return id;
        }
        pos_ = content + size;
        if (size % 2 != 0 && pos_ < end) ++pos_;
    }
    pos_ = end;
    return 0;
}

void BinaryLoadState::endBlock() {
    if (blocks_.empty()) return;
    Block block = blocks_.back();
    blocks_.pop_back();
    pos_ = block.end;
    if ((block.end - block.begin) % 2 != 0 && pos_ < limit()) ++pos_; // the pad of an odd block
}

} // namespace refhost
