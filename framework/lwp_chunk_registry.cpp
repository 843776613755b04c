#include "framework/lwp_chunk_registry.h"

#include <algorithm>

namespace varnix {
namespace {

constexpr LWBlockIdent plugBlock{packChunkId("PLUG"), "PLUG"};
constexpr LWBlockIdent plugSearch[] = {plugBlock, {0, nullptr}};

} // namespace

LWPChunkRegistry::LWPChunkRegistry() {
    saved_.reserve(4);
    legacy_.reserve(4);
}

std::unique_ptr<LWPChunk> LWPChunkRegistry::makeChunk(const char* idText, void* value,
                                                      ChunkKind kind) {
    switch (kind) {
    case ChunkKind::integer:
        return std::make_unique<LWPIntegerChunk>(idText, static_cast<int*>(value));
    case ChunkKind::real:
        return std::make_unique<LWPDoubleChunk>(idText, static_cast<double*>(value));
    case ChunkKind::vector:
        return std::make_unique<LWPVectorChunk>(idText, static_cast<double*>(value));
    case ChunkKind::item:
        return std::make_unique<LWPItemChunk>(idText, static_cast<LWItemID*>(value));
    }
    return std::make_unique<LWPChunk>(idText, value);
}

LWPChunk& LWPChunkRegistry::addChunk(const char* idText, void* value, ChunkKind kind) {
    return addChunk(makeChunk(idText, value, kind));
}

LWPChunk& LWPChunkRegistry::addChunk(std::unique_ptr<LWPChunk> chunk) {
    saved_.push_back(std::move(chunk));
    blockIds_.clear(); // rebuilt at the next load
    return *saved_.back();
}

LWPChunk& LWPChunkRegistry::addLegacyChunk(const char* idText, void* value, ChunkKind kind) {
    return addLegacyChunk(makeChunk(idText, value, kind));
}

LWPChunk& LWPChunkRegistry::addLegacyChunk(std::unique_ptr<LWPChunk> chunk) {
    legacy_.push_back(std::move(chunk));
    blockIds_.clear();
    return *legacy_.back();
}

LWPChunk* LWPChunkRegistry::find(LWID id) const {
    for (const auto* list : {&saved_, &legacy_}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [id](const auto& chunk) { return chunk->id() == id; });
        if (it != list->end()) return it->get();
    }
    return nullptr;
}

LWError LWPChunkRegistry::save(const LWSaveState* state) const {
    const bool scene = state->ioMode == LWIO_SCENE;
    if (scene) LWSAVE_BEGIN(state, &plugBlock, 0);
    for (const auto& chunk : saved_) {
        const LWBlockIdent ident{chunk->id(), chunk->idText()};
        LWSAVE_BEGIN(state, &ident, 0);
        chunk->write(state);
        LWSAVE_END(state);
    }
    if (scene) LWSAVE_END(state);
    return nullptr;
}

LWError LWPChunkRegistry::load(const LWLoadState* state) {
    if (blockIds_.empty()) {
        blockIds_.reserve(saved_.size() + legacy_.size() + 1);
        for (const auto* list : {&saved_, &legacy_}) {
            for (const auto& chunk : *list)
                blockIds_.push_back({chunk->id(), chunk->idText()});
        }
        blockIds_.push_back({0, nullptr});
    }

    const bool scene = state->ioMode == LWIO_SCENE;
    if (scene && LWLOAD_FIND(state, plugSearch) == 0) return "ERROR: Plugin could not load data!";
    // The host returns 0 at the end of the enclosing block; only listed IDs come back, so a
    // missing chunk can only mean the end.
    for (;;) {
        const LWID id = LWLOAD_FIND(state, blockIds_.data());
        LWPChunk* chunk = id != 0 ? find(id) : nullptr;
        if (!chunk) break;
        chunk->read(state);
        LWLOAD_END(state);
    }
    if (scene) LWLOAD_END(state);
    return nullptr;
}

LWError LWPChunkRegistry::copy(const LWPChunkRegistry& other) {
    // Objects of the same class register the same chunks in the same order.
    const std::size_t count = std::min(saved_.size(), other.saved_.size());
    for (std::size_t i = 0; i < count; ++i)
        saved_[i]->copy(*other.saved_[i]);
    return nullptr;
}

} // namespace varnix
