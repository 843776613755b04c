// Item IDs in the host's numbering: the high four bits give the type, the rest the item's index
// among the items of that type in load order. The null item is 0.
#pragma once

#include <cstdint>

namespace refhost {

using ItemId = std::uint32_t;

inline constexpr ItemId kNullItem = 0;

enum class ItemType : int { Object = 0, Light = 1, Camera = 2 };
inline constexpr int kItemTypeCount = 3;

// Highest index an ID can carry (28 bits).
inline constexpr std::uint32_t kMaxItemIndex = 0x0FFFFFFFu;

constexpr ItemId makeItemId(ItemType type, std::uint32_t index) {
    return ((static_cast<std::uint32_t>(type) + 1u) << 28) | (index & kMaxItemIndex);
}

// False for the null item and for IDs whose high bits name no item type (bones, garbage).
constexpr bool itemIdType(ItemId id, ItemType& type) {
    std::uint32_t high = id >> 28;
    if (high < 1 || high > 3) return false;
    type = static_cast<ItemType>(high - 1);
    return true;
}

constexpr std::uint32_t itemIdIndex(ItemId id) {
    return id & kMaxItemIndex;
}

} // namespace refhost
