// ObjectCompactPolygon: one polygon of a geometry group as a single pointer-sized value, the
// address of its PolygonRecord with the projection tag in the two low bits.
#pragma once

#include "spatial/object_records.h"

#include <cstdint>

namespace varnix {

// Pointer-sized rather than 32 bits: a 64-bit address does not fit into 32 bits.
class ObjectCompactPolygon {
public:
    ObjectCompactPolygon() = default;

    // Encodes `record` with its tag (0, 1, 2 projection axis of a planar polygon, 3 not planar,
    // computed from the current corner positions). Throws PluginException "ObjectCompactPolygon:
    // Address not multiple of 4!" when the address has a low bit set.
    static ObjectCompactPolygon encode(const PolygonRecord* record);
    // Encodes with a given tag (0 to 3), with the same address check.
    static ObjectCompactPolygon encode(const PolygonRecord* record, int tag);

    const PolygonRecord* record() const {
        return reinterpret_cast<const PolygonRecord*>(value_ & ~std::uintptr_t{3});
    }
    int tag() const { return static_cast<int>(value_ & 3u); }
    std::uintptr_t value() const { return value_; }

private:
    std::uintptr_t value_ = 0;
};

static_assert(sizeof(ObjectCompactPolygon) == sizeof(void*), "one polygon is one address");

} // namespace varnix
