// SlotPolygonCorners: the corner positions and plane normal of every polygon of a built polygon
// tree, copied side by side in slot order, so that the polygon test of a slot reads one run of
// floats instead of following the polygon record to its corners and their points.
#pragma once

#include "spatial/object_compact_polygon.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnix {

class SlotPolygonCorners {
public:
    // What the polygon test needs of one slot, besides the element's tag.
    struct Slot {
        std::int32_t count; // corners; fewer than 3 never hit
        bool doubleSided;   // the record's doubleSided
        // planeNormal of P0, P1 and Plast (zero below 3 corners), then `count` corner positions
        // (x, y, z each).
        const float* data;

        const float* normal() const { return data; }
        const float* corners() const { return data + 3; }
    };

    // Copies the current corner positions of `polygons`, which must be the elements of a built
    // tree in slot order and stay where they are (they name the slots, see slot()). Throws
    // PluginException "SlotPolygonCorners: Too many corners!" when the floats would not be
    // addressable by a 32-bit offset.
    void build(const std::vector<ObjectCompactPolygon>& polygons);

    // The slot of `e`, which must be one of the elements given to build, by reference.
    Slot slot(const ObjectCompactPolygon& e) const {
        const Header& h = headers_[static_cast<std::size_t>(&e - elements_)];
        return Slot{static_cast<std::int32_t>(h.countAndSide >> 1), (h.countAndSide & 1u) != 0,
                    floats_.data() + h.first};
    }

private:
    struct Header {
        std::uint32_t first;        // index of the slot's normal in floats_
        std::uint32_t countAndSide; // corner count times 2, plus 1 when double sided
    };
    static_assert(sizeof(Header) == 8);

    const ObjectCompactPolygon* elements_ = nullptr; // slot 0
    std::vector<Header> headers_;                    // one per slot
    std::vector<float> floats_;
};

} // namespace varnix
