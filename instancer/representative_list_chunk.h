// The instancer's own chunk kinds: the representative list ("EMOB") and the legacy chunks of
// earlier files that held one object to clone and now apply to the first entry of the list.
#pragma once

#include "framework/lwp_chunk.h"
#include "instancer/representative_list_io.h"
#include "settings/representative_list_ops.h"
#include "settings/settings_fields.h"

namespace varnix {

// Bound to an instancer's whole list. Reading replaces the list only when the block read cleanly
// (see readRepresentativeList) and remembers the outcome until the next `resetReadResult`.
class RepresentativeListChunk : public LWPChunk {
public:
    RepresentativeListChunk(const char* idText, RepresentativeList* list)
        : LWPChunk(idText, list) {}

    void read(const LWLoadState* state) override;
    void write(const LWSaveState* state) override;
    // Deep copy: the other object's entries replace this object's.
    void copy(const LWPChunk& other) override;

    RepresentativeList& bound() const { return *static_cast<RepresentativeList*>(value()); }
    RepresentativeListRead lastReadResult() const { return lastRead_; }
    void resetReadResult() { lastRead_ = RepresentativeListRead::Loaded; }

private:
    RepresentativeListRead lastRead_ = RepresentativeListRead::Loaded;
};

// A load-only chunk of the built-in kinds (integer, double, vector, item, chosen by the member's
// type) whose value is one field of the first entry of a list. The entry is looked up when the
// block is read, because loading the list may have replaced it; an empty list first gets a default
// entry.
class FirstEntryChunk : public LWPChunk {
public:
    FirstEntryChunk(const char* idText, RepresentativeList* list, RepresentativeMember member)
        : LWPChunk(idText, list), member_(member) {}

    void read(const LWLoadState* state) override;

private:
    RepresentativeMember member_;
};

} // namespace varnix
