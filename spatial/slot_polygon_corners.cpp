#include "spatial/slot_polygon_corners.h"

#include "framework/plugin_exception.h"
#include "spatial/polygon_math.h"

#include <limits>
#include <utility>

namespace varnix {

void SlotPolygonCorners::build(const std::vector<ObjectCompactPolygon>& polygons) {
    std::size_t total = 0;
    for (const ObjectCompactPolygon& e : polygons)
        total += 3 + 3 * static_cast<std::size_t>(e.record()->vertexCount);
    if (total > std::numeric_limits<std::uint32_t>::max())
        throw PluginException("SlotPolygonCorners: Too many corners!");

    std::vector<Header> headers;
    headers.reserve(polygons.size());
    std::vector<float> floats;
    floats.reserve(total);
    for (const ObjectCompactPolygon& e : polygons) {
        const PolygonRecord& p = *e.record();
        const int count = p.vertexCount;
        headers.push_back(
            Header{static_cast<std::uint32_t>(floats.size()),
                   static_cast<std::uint32_t>(count) << 1 | (p.doubleSided ? 1u : 0u)});
        float n[3] = {0.0f, 0.0f, 0.0f};
        if (count >= 3)
            planeNormal(cornerPosition(p, 0), cornerPosition(p, 1), cornerPosition(p, count - 1),
                        n);
        floats.insert(floats.end(), n, n + 3);
        for (int i = 0; i < count; ++i) {
            const float* q = cornerPosition(p, i);
            floats.insert(floats.end(), q, q + 3);
        }
    }
    elements_ = polygons.data();
    headers_ = std::move(headers);
    floats_ = std::move(floats);
}

} // namespace varnix
