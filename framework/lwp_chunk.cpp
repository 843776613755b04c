#include "framework/lwp_chunk.h"

#include <cstdint>

namespace varnix {
namespace {

// Reads the kind tag; true only when it is `expected` (then the value follows).
bool readTag(const LWLoadState* state, LWID expected) {
    int tag = 0;
    if (LWLOAD_I4(state, &tag, 1) != 1) return false;
    return static_cast<LWID>(tag) == expected;
}

void writeTag(const LWSaveState* state, LWID tag) {
    const int value = static_cast<int>(tag);
    LWSAVE_I4(state, &value, 1);
}

} // namespace

void LWPChunk::read(const LWLoadState*) {}
void LWPChunk::write(const LWSaveState*) {}
void LWPChunk::copy(const LWPChunk&) {}

// Each kind changes its bound value only after the complete value was read, so that a short or
// malformed block leaves the old value in place rather than half of a new one.

void LWPIntegerChunk::read(const LWLoadState* state) {
    int value = 0;
    if (readTag(state, intTag) && LWLOAD_I4(state, &value, 1) == 1) bound() = value;
}

void LWPIntegerChunk::write(const LWSaveState* state) {
    writeTag(state, intTag);
    LWSAVE_I4(state, &bound(), 1);
}

void LWPIntegerChunk::copy(const LWPChunk& other) {
    if (auto* source = dynamic_cast<const LWPIntegerChunk*>(&other)) bound() = source->bound();
}

void LWPDoubleChunk::read(const LWLoadState* state) {
    float value = 0.0f;
    if (readTag(state, doubleTag) && LWLOAD_FP(state, &value, 1) == 1) bound() = value;
}

void LWPDoubleChunk::write(const LWSaveState* state) {
    writeTag(state, doubleTag);
    const float value = static_cast<float>(bound());
    LWSAVE_FP(state, &value, 1);
}

void LWPDoubleChunk::copy(const LWPChunk& other) {
    if (auto* source = dynamic_cast<const LWPDoubleChunk*>(&other)) bound() = source->bound();
}

void LWPVectorChunk::read(const LWLoadState* state) {
    float value[3] = {};
    if (!readTag(state, vectorTag) || LWLOAD_FP(state, value, 3) != 3) return;
    for (int i = 0; i < 3; ++i)
        bound()[i] = value[i];
}

void LWPVectorChunk::write(const LWSaveState* state) {
    writeTag(state, vectorTag);
    const float value[3] = {static_cast<float>(bound()[0]), static_cast<float>(bound()[1]),
                            static_cast<float>(bound()[2])};
    LWSAVE_FP(state, value, 3);
}

void LWPVectorChunk::copy(const LWPChunk& other) {
    if (auto* source = dynamic_cast<const LWPVectorChunk*>(&other)) {
        for (int i = 0; i < 3; ++i)
            bound()[i] = source->bound()[i];
    }
}

// Item IDs are stored as the host's 32-bit item number, which is what scene files hold.
void LWPItemChunk::read(const LWLoadState* state) {
    int value = 0;
    if (readTag(state, itemTag) && LWLOAD_I4(state, &value, 1) == 1) {
        bound() = reinterpret_cast<LWItemID>(
            static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
    }
}

void LWPItemChunk::write(const LWSaveState* state) {
    writeTag(state, itemTag);
    const int value =
        static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bound())));
    LWSAVE_I4(state, &value, 1);
}

void LWPItemChunk::copy(const LWPChunk& other) {
    if (auto* source = dynamic_cast<const LWPItemChunk*>(&other)) bound() = source->bound();
}

} // namespace varnix
