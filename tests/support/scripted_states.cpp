#include "tests/support/scripted_states.h"

#include "framework/lwp_chunk.h"

#include <sstream>

namespace varnix::test {
namespace {

RecordingSaveState* recorder(void* data) {
    return static_cast<RecordingSaveState*>(data);
}

} // namespace

RecordingSaveState::RecordingSaveState(int ioMode) {
    state_.ioMode = ioMode;
    state_.writeData = this;
    state_.writeI4 = [](void* data, const int* vals, int count) {
        for (int i = 0; i < count; ++i)
            recorder(data)->lines.push_back("I4 " + std::to_string(vals[i]));
    };
    state_.writeFP = [](void* data, const float* vals, int count) {
        for (int i = 0; i < count; ++i) {
            // Stream formatting gives the short form, so 1.5f is recorded as "FP 1.5", where
            // std::to_string would write 1.500000.
            std::ostringstream text;
            text << "FP " << vals[i];
            recorder(data)->lines.push_back(text.str());
        }
    };
    state_.beginBlk = [](void* data, const LWBlockIdent* ident, int leaf) {
        // The token must not be null here, since a std::string is built from it.
        recorder(data)->lines.push_back("begin " + std::string(ident->token) +
                                        " leaf=" + std::to_string(leaf));
    };
    state_.endBlk = [](void* data) { recorder(data)->lines.push_back("end"); };
}

ScriptedLoadState::ScriptedLoadState(int ioMode, Block root) : root_(std::move(root)) {
    // Points at the member and not the parameter, which has been moved from.
    levels_.push_back({&root_});
    state_.ioMode = ioMode;
    state_.readData = this;
    state_.readI4 = [](void* data, int* vals, int count) {
        Level& level = self(data)->levels_.back();
        int read = 0;
        while (read < count && level.nextValue < level.block->values.size()) {
            const auto* value = std::get_if<int>(&level.block->values[level.nextValue]);
            // A value of the other type ends the read without being used up. With values 1, 2,
            // 0.5f and a count of 3 this returns 2, and a following readFP starts at 0.5f.
            if (!value) break;
            vals[read++] = *value;
            ++level.nextValue;
        }
        return read;
    };
    state_.readFP = [](void* data, float* vals, int count) {
        Level& level = self(data)->levels_.back();
        int read = 0;
        while (read < count && level.nextValue < level.block->values.size()) {
            const auto* value = std::get_if<float>(&level.block->values[level.nextValue]);
            if (!value) break;
            vals[read++] = *value;
            ++level.nextValue;
        }
        return read;
    };
    state_.findBlk = [](void* data, const LWBlockIdent* list) -> LWID {
        ScriptedLoadState* me = self(data);
        std::vector<std::string> tokens;
        for (const LWBlockIdent* entry = list; entry->id != 0; ++entry)
            tokens.push_back(entry->token);
        // Each search adds one entry here and one to `found`, so the two lists match by index.
        me->searchLists.push_back(tokens);
        Level& level = me->levels_.back();
        while (level.nextChild < level.block->children.size()) {
            // The index moves on whether or not the child matches, so a skipped block cannot be
            // found later.
            const Block& child = level.block->children[level.nextChild++];
            const LWID id = packChunkId(child.token.c_str());
            for (const LWBlockIdent* entry = list; entry->id != 0; ++entry) {
                if (entry->id != id) continue;
                // The push may move the levels, so `level` must not be used after it; `child` lies
                // in the block tree and stays valid.
                me->levels_.push_back({&child});
                me->found.push_back(id);
                return id;
            }
        }
        me->found.push_back(0);
        return 0;
    };
    state_.endBlk = [](void* data) {
        ScriptedLoadState* me = self(data);
        // Counted even at the root, where no level is removed, so a surplus endBlk still shows in
        // the count.
        ++me->endCalls;
        if (me->levels_.size() > 1) me->levels_.pop_back();
    };
}

} // namespace varnix::test
