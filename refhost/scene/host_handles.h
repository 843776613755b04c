// Conversions between the reference host's own identities and the opaque handles of the host
// interface.
//
// Item handles carry the host's numeric item ID (objects 0x10000000 + n, ...) as the pointer
// value, so an ID read from a scene file and a handle from the item service compare equal.
// Point and polygon handles are index + 1 within one mesh record: the null handle stays free and
// a handle means nothing outside the record that handed it out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/host/lwtypes.h"
#include "refhost/scene/item_id.h"

namespace refhost {

inline LWItemID toItemHandle(ItemId id) {
    return reinterpret_cast<LWItemID>(static_cast<std::uintptr_t>(id));
}

// The item ID of a handle; the null item for handles beyond 32 bits, which no item has.
inline ItemId fromItemHandle(LWItemID handle) {
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(handle);
    return v > 0xFFFFFFFFu ? kNullItem : static_cast<ItemId>(v);
}

template <typename Handle> Handle toElementHandle(std::size_t index) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(index) + 1u);
}

// The index of an element handle when it names one of `count` elements; false for the null
// handle and for handles past the end.
template <typename Handle>
bool fromElementHandle(Handle handle, std::size_t count, std::size_t& index) {
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(handle);
    if (v == 0 || v > count) return false;
    index = static_cast<std::size_t>(v - 1u);
    return true;
}

} // namespace refhost
