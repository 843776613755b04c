#include "spatial/hit_filters.h"

#include "spatial/object_records.h"

#include <algorithm>

namespace varnix {

namespace {

bool hasPoint(const PolygonRecord& polygon, const PointRecord* point) {
    for (std::int32_t i = 0; i < polygon.vertexCount; ++i)
        if (polygon.vertices[i].point == point) return true;
    return false;
}

} // namespace

bool selfHit(const InstancePath& source, const InstancePath& candidate) {
    if (!(source.ids == candidate.ids)) return false;
    if (source.polygon == nullptr || candidate.polygon == nullptr) return false;
    const PolygonRecord* fewer = source.polygon;
    const PolygonRecord* other = candidate.polygon;
    if (other->vertexCount < fewer->vertexCount) std::swap(fewer, other);
    const std::int32_t corners = std::min<std::int32_t>(3, fewer->vertexCount);
    for (std::int32_t i = 0; i < corners; ++i)
        if (!hasPoint(*other, fewer->vertices[i].point)) return false;
    return true;
}

bool shadowAccept(const InstancePath& source, const InstancePath& candidate, LWItemID light,
                  const ObjectHostInfo& host) {
    const LWItemID target = candidate.object;
    if (light != LWITEM_NULL && target != LWITEM_NULL && host.excluded(target, light)) return false;
    if (selfHit(source, candidate)) return false;

    const auto targetOptions = [&] {
        return target == LWITEM_NULL ? 0 : host.shadowOptions(target);
    };
    if (source.object == noObjectPath) {
        return target == LWITEM_NULL || (targetOptions() & shadowOptionCast) != 0;
    }
    if (source.object == LWITEM_NULL) {
        return target == LWITEM_NULL ||
               (targetOptions() & (shadowOptionSelf | shadowOptionCast)) != 0;
    }
    const int sourceOptions = host.shadowOptions(source.object);
    const bool selfShadows = (sourceOptions & shadowOptionSelf) != 0;
    const bool receives = (sourceOptions & shadowOptionReceive) != 0;
    if (!selfShadows && !receives) return false;
    if (source.ids == candidate.ids && source.object == target) return selfShadows;
    if (target == LWITEM_NULL) return true;
    return receives && (targetOptions() & shadowOptionCast) != 0;
}

} // namespace varnix
