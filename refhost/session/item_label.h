// How the reference host spells an item ID for people: "0x10000000".
#pragma once

#include <cstdio>
#include <string>

#include "refhost/scene/item_id.h"

namespace refhost {

inline std::string formatItemId(ItemId id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

} // namespace refhost
