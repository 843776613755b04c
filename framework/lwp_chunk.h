// One registered setting of a handler object: a four-character chunk ID bound to a member field,
// and how that field is written to, read from and copied between the host's load/save states.
#pragma once

#include "framework/host/lwio.h"
#include "framework/host/lwtypes.h"

namespace varnix {

// Packs up to four characters, first character in the most significant byte; a shorter text packs
// only its characters ("SEED" -> 0x53454544, "ABC" -> 0x414243).
constexpr LWID packChunkId(const char* text) {
    LWID id = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        id = (id << 8) | static_cast<unsigned char>(text[i]);
    return id;
}

// Kinds of the built-in chunks. Custom kinds (the instancer's representative list, the tint
// gradient) derive from LWPChunk and are registered as records.
enum class ChunkKind {
    integer, // bound value: int;            block: I4 "INTV", I4 value
    real,    // bound value: double;         block: I4 "DOUB", FP value (narrowed to float)
    vector,  // bound value: double[3];      block: I4 "PONT", FP x, FP y, FP z
    item,    // bound value: LWItemID;       block: I4 "ITEM", I4 item ID (32 bits in files)
};

// Kind tags written as the first I4 of a built-in chunk's block.
inline constexpr LWID intTag = packChunkId("INTV");
inline constexpr LWID doubleTag = packChunkId("DOUB");
inline constexpr LWID vectorTag = packChunkId("PONT");
inline constexpr LWID itemTag = packChunkId("ITEM");

class LWPChunk {
public:
    // `idText` (at most four characters) must outlive the chunk: a string literal. `value` is
    // owned by the handler object that owns the registry, never by the chunk.
    LWPChunk(const char* idText, void* value)
        : id_(packChunkId(idText)), idText_(idText), value_(value) {}
    virtual ~LWPChunk() = default;
    LWPChunk(const LWPChunk&) = delete;
    LWPChunk& operator=(const LWPChunk&) = delete;

    // Reads the block's content into the bound value; the block has been entered and is ended by
    // the caller. A wrong kind tag leaves the value unchanged. Base: nothing.
    virtual void read(const LWLoadState* state);
    // Writes the block's content; the block has been begun and is ended by the caller. Base:
    // nothing.
    virtual void write(const LWSaveState* state);
    // Copies the bound value of `other` (a chunk of the same kind, of another object of the same
    // class) into this chunk's bound value. Base: nothing.
    virtual void copy(const LWPChunk& other);

    LWID id() const { return id_; }
    const char* idText() const { return idText_; }
    void* value() const { return value_; }

private:
    LWID id_;
    const char* idText_;
    void* value_;
};

class LWPIntegerChunk : public LWPChunk {
public:
    LWPIntegerChunk(const char* idText, int* value) : LWPChunk(idText, value) {}
    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    void copy(const LWPChunk& other) override;
    int& bound() const { return *static_cast<int*>(value()); }
};

class LWPDoubleChunk : public LWPChunk {
public:
    LWPDoubleChunk(const char* idText, double* value) : LWPChunk(idText, value) {}
    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    void copy(const LWPChunk& other) override;
    double& bound() const { return *static_cast<double*>(value()); }
};

class LWPVectorChunk : public LWPChunk {
public:
    // `value` points to three consecutive doubles (x, y, z), e.g. an LWDVector.
    LWPVectorChunk(const char* idText, double* value) : LWPChunk(idText, value) {}
    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    void copy(const LWPChunk& other) override;
    double* bound() const { return static_cast<double*>(value()); }
};

class LWPItemChunk : public LWPChunk {
public:
    LWPItemChunk(const char* idText, LWItemID* value) : LWPChunk(idText, value) {}
    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    void copy(const LWPChunk& other) override;
    LWItemID& bound() const { return *static_cast<LWItemID*>(value()); }
};

} // namespace varnix
