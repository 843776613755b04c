/*
 * Implements the host's save and load callbacks over a tree of MemoryBlocks. Each state passes
 * itself as the callbacks' data pointer and keeps a stack whose last entry is the innermost open
 * block: saving appends bytes and children there, loading advances a byte position and a child
 * position there. The root entry is never popped, so a callback can rely on a non-empty stack.
 * Numbers are stored as four bytes, highest first, on both sides.
 */
#include "tests/support/memory_states.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace varnix::test {
namespace {

// Packs up to four characters, the first one highest: "ABCD" gives 0x41424344. A shorter name is
// not padded, so "AB" gives 0x4142. The unsigned cast keeps characters above 127 from spreading
// their sign bit over the others.
LWID packId(const char* text) {
    LWID id = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        id = (id << 8) | static_cast<unsigned char>(text[i]);
    return id;
}

// Writes the highest byte first: 0x01020304 becomes 01 02 03 04.
void appendU32(std::vector<unsigned char>& data, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        data.push_back(static_cast<unsigned char>(value >> shift));
}

} // namespace

const MemoryBlock* MemoryBlock::child(const std::string& name) const {
    for (const MemoryBlock& block : children)
        if (block.token == name) return &block;
    return nullptr;
}

// The returned reference holds only until the next child is added to the same parent, because the
// vector may then move its elements.
MemoryBlock& MemoryBlock::addChild(const char* name) {
    MemoryBlock& block = children.emplace_back();
    block.id = packId(name);
    block.token = name;
    return block;
}

void MemoryBlock::appendI4(std::int32_t value) {
    appendU32(data, static_cast<std::uint32_t>(value));
}

// Stores the bit pattern and not a rounded number, so 1.0f becomes 3F 80 00 00 and reads back
// exactly.
void MemoryBlock::appendFP(float value) {
    appendU32(data, std::bit_cast<std::uint32_t>(value));
}

void MemoryBlock::appendString(const std::string& text, bool terminate) {
    data.insert(data.end(), text.begin(), text.end());
    if (terminate) data.push_back(0);
}

// ---- Saving ----------------------------------------------------------------------------------

struct SaveCallbacks {
    static MemoryBlock& top(void* data) {
        return *static_cast<MemorySaveState*>(data)->open_.back();
    }

    // Raw bytes go in without a length, so the reader has to know how many to ask for.
    static void write(void* data, const char* buf, int len) {
        top(data).data.insert(top(data).data.end(), buf, buf + len);
    }
    static void writeI4(void* data, const int* vals, int count) {
        for (int i = 0; i < count; ++i)
            top(data).appendI4(vals[i]);
    }
    static void writeFP(void* data, const float* vals, int count) {
        for (int i = 0; i < count; ++i)
            top(data).appendFP(vals[i]);
    }
    static void writeStr(void* data, const char* str) { top(data).appendString(str); }
    static void beginBlk(void* data, const LWBlockIdent* ident, int leaf) {
        auto* self = static_cast<MemorySaveState*>(data);
        // Growing this vector may move the earlier siblings, but those are already closed.
        // Pointers in open_ lead only to the blocks around the new one, so they stay valid.
        MemoryBlock& block = self->open_.back()->children.emplace_back();
        block.id = ident->id;
        block.token = ident->token ? ident->token : "";
        block.leaf = leaf != 0;
        self->open_.push_back(&block);
    }
    static void endBlk(void* data) {
        auto* self = static_cast<MemorySaveState*>(data);
        // An endBlk without a matching beginBlk is ignored, which keeps the root open.
        if (self->open_.size() > 1) self->open_.pop_back();
    }
    static int depth(void* data) {
        return static_cast<int>(static_cast<MemorySaveState*>(data)->open_.size()) - 1;
    }
    // Kinds the instancer never writes: recorded nowhere.
    template <class T> static void ignore(void*, const T*, int) {}
};

MemorySaveState::MemorySaveState(int ioMode) {
    open_.push_back(&root_);
    state_.ioMode = ioMode;
    // The state holds the address of this object, so a copy would write into the original; copying
    // is deleted for that reason.
    state_.writeData = this;
    state_.write = SaveCallbacks::write;
    state_.writeI1 = SaveCallbacks::ignore<char>;
    state_.writeI2 = SaveCallbacks::ignore<short>;
    state_.writeI4 = SaveCallbacks::writeI4;
    state_.writeU1 = SaveCallbacks::ignore<unsigned char>;
    state_.writeU2 = SaveCallbacks::ignore<unsigned short>;
    state_.writeU4 = SaveCallbacks::ignore<unsigned int>;
    state_.writeFP = SaveCallbacks::writeFP;
    state_.writeStr = SaveCallbacks::writeStr;
    state_.beginBlk = SaveCallbacks::beginBlk;
    state_.endBlk = SaveCallbacks::endBlk;
    state_.depth = SaveCallbacks::depth;
}

// ---- Loading ---------------------------------------------------------------------------------

struct LoadCallbacks {
    using Frame = MemoryLoadState::Frame;
    static MemoryLoadState& self(void* data) { return *static_cast<MemoryLoadState*>(data); }
    static Frame& top(void* data) { return self(data).frames_.back(); }

    // Reads up to `count` 32-bit values; returns how many were complete.
    static int readU32(void* data, std::uint32_t* vals, int count) {
        Frame& frame = top(data);
        const std::vector<unsigned char>& bytes = frame.block->data;
        int read = 0;
        // Stops at the first incomplete value: with 10 bytes and a count of 3 it reads two values,
        // returns 2 and leaves the position at 8.
        for (; read < count && frame.position + 4 <= bytes.size(); ++read) {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value = (value << 8) | bytes[frame.position + i];
            vals[read] = value;
            frame.position += 4;
        }
        return read;
    }
    // Returns what is left when less than `len` remains, and -1 at the end: 10 bytes read with a
    // length of 8 give 8, then 2, then -1.
    static int readRaw(void* data, char* buf, int len) {
        Frame& frame = top(data);
        const std::size_t left = frame.block->data.size() - frame.position;
        if (left == 0) return -1;
        const std::size_t n = std::min(left, static_cast<std::size_t>(len));
        std::memcpy(buf, frame.block->data.data() + frame.position, n);
        frame.position += n;
        return static_cast<int>(n);
    }
    static int readI4(void* data, int* vals, int count) {
        std::vector<std::uint32_t> raw(static_cast<std::size_t>(count));
        const int read = readU32(data, raw.data(), count);
        // Only the values actually read are copied; the rest of `vals` keeps what the caller had
        // there.
        for (int i = 0; i < read; ++i)
            vals[i] = static_cast<int>(raw[i]);
        return read;
    }
    static int readFP(void* data, float* vals, int count) {
        std::vector<std::uint32_t> raw(static_cast<std::size_t>(count));
        const int read = readU32(data, raw.data(), count);
        for (int i = 0; i < read; ++i)
            vals[i] = std::bit_cast<float>(raw[i]);
        return read;
    }
    // A string without its terminator before the block's end cannot be read: -1.
    static int readStr(void* data, char* buf, int max) {
        Frame& frame = top(data);
        const std::vector<unsigned char>& bytes = frame.block->data;
        std::size_t end = frame.position;
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
        // The position has not moved yet, so a failed read leaves the block as it was.
        if (end >= bytes.size() || max <= 0) return -1;
        const std::size_t length =
            std::min(end - frame.position, static_cast<std::size_t>(max - 1));
        std::memcpy(buf, bytes.data() + frame.position, length);
        buf[length] = '\0';
        // Skips the whole string even if it was cut to fit: "hello" with a max of 4 gives "hel"
        // and 3, and the next read starts after the terminator.
        frame.position = end + 1;
        return static_cast<int>(length);
    }
    // Searches forward only, by id and not by token. Children passed over on the way are not
    // offered again: with children A, B, C and a list naming only B, the search opens B and the
    // next one starts at C.
    static LWID findBlk(void* data, const LWBlockIdent* list) {
        Frame& frame = top(data);
        const std::vector<MemoryBlock>& children = frame.block->children;
        for (std::size_t i = frame.nextChild; i < children.size(); ++i) {
            for (const LWBlockIdent* ident = list; ident->id != 0; ++ident) {
                if (ident->id != children[i].id) continue;
                // Must come before the push, which may move the frames and leave `frame` dangling.
                frame.nextChild = i + 1;
                self(data).frames_.push_back(Frame{&children[i]});
                return ident->id;
            }
        }
        // A search without a match uses up the remaining children, so later searches at this level
        // return 0 at once.
        frame.nextChild = children.size();
        return 0;
    }
    static void endBlk(void* data) {
        // Dropping the frame also drops its unread data; the parent goes on from its own saved
        // positions.
        if (self(data).frames_.size() > 1) self(data).frames_.pop_back();
    }
    static int depth(void* data) { return static_cast<int>(self(data).frames_.size()) - 1; }
    template <class T> static int none(void*, T*, int) { return 0; }
};

MemoryLoadState::MemoryLoadState(const MemoryBlock& root, int ioMode) {
    // Keeps only a pointer to the caller's tree, and the frames pushed later point into the same
    // tree.
    frames_.push_back(Frame{&root});
    state_.ioMode = ioMode;
    state_.readData = this;
    state_.read = LoadCallbacks::readRaw;
    state_.readI1 = LoadCallbacks::none<char>;
    state_.readI2 = LoadCallbacks::none<short>;
    state_.readI4 = LoadCallbacks::readI4;
    state_.readU1 = LoadCallbacks::none<unsigned char>;
    state_.readU2 = LoadCallbacks::none<unsigned short>;
    state_.readU4 = LoadCallbacks::none<unsigned int>;
    state_.readFP = LoadCallbacks::readFP;
    state_.readStr = LoadCallbacks::readStr;
    state_.findBlk = LoadCallbacks::findBlk;
    state_.endBlk = LoadCallbacks::endBlk;
    state_.depth = LoadCallbacks::depth;
}

} // namespace varnix::test
