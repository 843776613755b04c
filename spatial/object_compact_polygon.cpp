#include "spatial/object_compact_polygon.h"

#include "framework/plugin_exception.h"
#include "spatial/polygon_math.h"

namespace varnix {

ObjectCompactPolygon ObjectCompactPolygon::encode(const PolygonRecord* record) {
    // The address is checked before the record is read.
    ObjectCompactPolygon c = encode(record, 0);
    c.value_ |= static_cast<std::uintptr_t>(polygonTag(*record));
    return c;
}

ObjectCompactPolygon ObjectCompactPolygon::encode(const PolygonRecord* record, int tag) {
    const auto address = reinterpret_cast<std::uintptr_t>(record);
    if ((address & 3u) != 0)
        throw PluginException("ObjectCompactPolygon: Address not multiple of 4!");
    ObjectCompactPolygon c;
    c.value_ = address | static_cast<std::uintptr_t>(tag & 3);
    return c;
}

} // namespace varnix
