#include "instancer/representative_list_io.h"

#include <cstdint>
#include <type_traits>

namespace varnix {
namespace {

using Member = RepresentativeMember;

template <class T> using MemberOf = T RepresentativeSettings::*;

void writeI4(const LWSaveState& state, int value) {
    state.writeI4(state.writeData, &value, 1);
}

void writeField(const LWSaveState& state, const RepresentativeSettings& entry,
                const Member& field) {
    std::visit(
        [&](auto member) {
            const auto& value = entry.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, LWItemID>) {
                writeI4(state, static_cast<int>(itemNumber(value)));
            } else if constexpr (std::is_same_v<T, int>) {
                writeI4(state, value);
            } else if constexpr (std::is_same_v<T, double>) {
                const float narrowed = static_cast<float>(value);
                state.writeFP(state.writeData, &narrowed, 1);
            } else if constexpr (std::is_same_v<T, SettingsVector>) {
                const float narrowed[3] = {static_cast<float>(value[0]),
                                           static_cast<float>(value[1]),
                                           static_cast<float>(value[2])};
                state.writeFP(state.writeData, narrowed, 3);
            } else {
                static_assert(std::is_same_v<T, std::string>);
                state.writeStr(state.writeData, value.c_str());
            }
        },
        field);
}

bool readI4(const LWLoadState& state, int& value) {
    return state.readI4(state.readData, &value, 1) == 1;
}

// Reads one field into `entry`; returns the failure, or Loaded when the field read cleanly.
RepresentativeListRead readField(const LWLoadState& state, RepresentativeSettings& entry,
                                 const Member& field) {
    return std::visit(
        [&](auto member) {
            auto& value = entry.*member;
            using T = std::decay_t<decltype(value)>;
            constexpr auto truncated = RepresentativeListRead::Truncated;
            if constexpr (std::is_same_v<T, LWItemID>) {
                int number = 0;
                if (!readI4(state, number)) return truncated;
                value = itemFromNumber(static_cast<std::uint32_t>(number));
            } else if constexpr (std::is_same_v<T, int>) {
                if (!readI4(state, value)) return truncated;
            } else if constexpr (std::is_same_v<T, double>) {
                float read = 0.0f;
                if (state.readFP(state.readData, &read, 1) != 1) return truncated;
                value = read;
            } else if constexpr (std::is_same_v<T, SettingsVector>) {
                float read[3] = {};
                if (state.readFP(state.readData, read, 3) != 3) return truncated;
                value = {read[0], read[1], read[2]};
            } else {
                static_assert(std::is_same_v<T, std::string>);
                char buffer[representativeListStringLimit] = {};
                const int length =
                    state.readStr(state.readData, buffer, representativeListStringLimit);
                if (length < 0 || length >= representativeListStringLimit)
                    return RepresentativeListRead::BadString;
                value.assign(buffer, static_cast<std::size_t>(length));
            }
            return RepresentativeListRead::Loaded;
        },
        field);
}

} // namespace

void writeRepresentativeList(const LWSaveState& state,
                             const std::vector<RepresentativeSettings>& list) {
    writeI4(state, static_cast<int>(representativeListTag));
    writeI4(state, representativeListVersion);
    writeI4(state, static_cast<int>(list.size()));
    for (const RepresentativeSettings& entry : list) {
        for (const RepresentativeListField& field : representativeListLayout)
            writeField(state, entry, field.member);
    }
}

RepresentativeListRead readRepresentativeList(const LWLoadState& state,
                                              std::vector<RepresentativeSettings>& list) {
    int tag = 0;
    if (!readI4(state, tag)) return RepresentativeListRead::Truncated;
    if (static_cast<LWID>(tag) != representativeListTag) return RepresentativeListRead::WrongTag;

    int version = 0;
    int count = 0;
    if (!readI4(state, version) || !readI4(state, count)) return RepresentativeListRead::Truncated;
    // A newer layout may add fields anywhere in an entry: reading it with this layout would
    // silently shift every later value, so it is refused rather than guessed at.
    if (version < oldestRepresentativeListVersion || version > representativeListVersion)
        return RepresentativeListRead::UnknownVersion;
    if (count < 0) return RepresentativeListRead::BadCount;

    // The count comes from the file: entries are appended as they arrive, so a damaged count
    // costs at most what the data really holds before the read runs out.
    std::vector<RepresentativeSettings> loaded;
    for (int i = 0; i < count; ++i) {
        RepresentativeSettings entry;
        for (const RepresentativeListField& field : representativeListLayout) {
            if (version < field.sinceVersion) continue;
            const RepresentativeListRead result = readField(state, entry, field.member);
            if (result != RepresentativeListRead::Loaded) return result;
        }
        loaded.push_back(std::move(entry));
    }
    if (loaded.empty()) loaded.emplace_back();
    list = std::move(loaded);
    return RepresentativeListRead::Loaded;
}

const char* representativeListReadMessage(RepresentativeListRead result) {
    switch (result) {
    case RepresentativeListRead::Loaded:
        return nullptr;
    case RepresentativeListRead::WrongTag:
        return "ERROR: Varnix objects to clone (block \"EMOB\") hold the wrong kind of data; the "
               "list was left unchanged.";
    case RepresentativeListRead::UnknownVersion:
        return "ERROR: Varnix objects to clone (block \"EMOB\") were saved in an unknown version; "
               "the list was left unchanged.";
    case RepresentativeListRead::BadCount:
        return "ERROR: Varnix objects to clone (block \"EMOB\") have a negative count; the list "
               "was left unchanged.";
    case RepresentativeListRead::Truncated:
        return "ERROR: Varnix objects to clone (block \"EMOB\") are cut short; the list was left "
               "unchanged.";
    case RepresentativeListRead::BadString:
        return "ERROR: Varnix objects to clone (block \"EMOB\") hold a damaged map name; the list "
               "was left unchanged.";
    }
    return "ERROR: Varnix objects to clone (block \"EMOB\") could not be read; the list was left "
           "unchanged.";
}

} // namespace varnix
