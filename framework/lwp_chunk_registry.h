// The chunks a handler object stores in the scene, and the load, save and copy operations built
// on them.
#pragma once

#include "framework/host/lwio.h"
#include "framework/lwp_chunk.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace varnix {

class LWPChunkRegistry {
public:
    LWPChunkRegistry();

    // Appends a built-in chunk to the saved list (written, read, copied). `idText` is a literal of
    // at most four characters; `value` points to the field of the kind's type (see ChunkKind) and
    // must live as long as the registry. Registration happens in constructors only.
    LWPChunk& addChunk(const char* idText, void* value, ChunkKind kind);
    // Appends a chunk record made by the handler (custom kinds). Takes ownership.
    LWPChunk& addChunk(std::unique_ptr<LWPChunk> chunk);
    // The same for the legacy list: chunks of earlier file layouts, only read.
    LWPChunk& addLegacyChunk(const char* idText, void* value, ChunkKind kind);
    LWPChunk& addLegacyChunk(std::unique_ptr<LWPChunk> chunk);

    // The first chunk with `id`, searching the saved list then the legacy list; null when none.
    LWPChunk* find(LWID id) const;

    // Scene mode: one "PLUG" block around the saved chunks; object mode: the chunks alone. Each
    // chunk is one non-leaf block with its ID. Returns null.
    LWError save(const LWSaveState* state) const;
    // Reads blocks in any order through the host's block search and applies each by ID. In scene
    // mode returns "ERROR: Plugin could not load data!" (changing nothing) when there is no "PLUG"
    // block. Returns null on success.
    LWError load(const LWLoadState* state);
    // Copies position by position from `other`, a registry of an object of the same class.
    LWError copy(const LWPChunkRegistry& other);

    std::size_t savedCount() const { return saved_.size(); }
    std::size_t legacyCount() const { return legacy_.size(); }

private:
    static std::unique_ptr<LWPChunk> makeChunk(const char* idText, void* value, ChunkKind kind);

    std::vector<std::unique_ptr<LWPChunk>> saved_;
    std::vector<std::unique_ptr<LWPChunk>> legacy_;
    // (ID, text) of every saved then legacy chunk, then (0, null); built at the first load.
    std::vector<LWBlockIdent> blockIds_;
};

} // namespace varnix
