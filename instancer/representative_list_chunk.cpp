#include "instancer/representative_list_chunk.h"

#include <type_traits>

namespace varnix {

void RepresentativeListChunk::read(const LWLoadState* state) {
    lastRead_ = readRepresentativeList(*state, bound());
}

void RepresentativeListChunk::write(const LWSaveState* state) {
    writeRepresentativeList(*state, bound());
}

void RepresentativeListChunk::copy(const LWPChunk& other) {
    const auto& source = static_cast<const RepresentativeListChunk&>(other);
    if (&source.bound() != &bound()) bound() = source.bound();
}

void FirstEntryChunk::read(const LWLoadState* state) {
    auto& list = *static_cast<RepresentativeList*>(value());
    if (list.empty()) list.emplace_back();
    RepresentativeSettings& entry = list.front();
    // The built-in chunk of the field's kind reads the block, so that kind tags and narrowing are
    // exactly those of every other chunk of that kind.
    std::visit(
        [&](auto member) {
            auto& field = entry.*member;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, int>) {
                LWPIntegerChunk(idText(), &field).read(state);
            } else if constexpr (std::is_same_v<T, double>) {
                LWPDoubleChunk(idText(), &field).read(state);
            } else if constexpr (std::is_same_v<T, SettingsVector>) {
                LWPVectorChunk(idText(), field.data()).read(state);
            } else if constexpr (std::is_same_v<T, LWItemID>) {
                LWPItemChunk(idText(), &field).read(state);
            } else {
                static_assert(std::is_same_v<T, std::string>, "no legacy chunk holds a string");
            }
        },
        member_);
}

} // namespace varnix
