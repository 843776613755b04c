#include "spatial/geometry_groups.h"

#include "framework/host/lwenvel.h"
#include "framework/host/lwrender.h"
#include "framework/host/lwsurf.h"
#include "framework/host_services.h"
#include "spatial/object_compact_polygon.h"
#include "spatial/object_geometry.h"
#include "spatial/polygon_tree.h"

#include <map>
#include <utility>
#include <vector>

namespace varnix {

GeometryGroup classifySurface(const SurfaceTransmission& s, bool raytracedRefraction) {
    if (!s.transparencyTextured && s.transparency == 0.0) return GeometryGroup::Opaque;
    const bool unrefracted = !raytracedRefraction || (!s.iorTextured && s.ior == 1.0);
    if (s.refractionBlurring == 0.0 && (s.refractionOptions & SURF_OPT_RAYTRACE) != 0 &&
        unrefracted)
        return GeometryGroup::SeeThrough;
    return GeometryGroup::Refractive;
}

namespace {

double channelAt(LWSurfaceID surface, const char* channel, LWTime time, double fallback) {
    const LWSurfaceFuncs* f = hostServices.surfaceFuncs;
    if (f->getEnv) {
        const LWEnvelopeID env = f->getEnv(surface, channel);
        const LWEnvelopeFuncs* envelopes = hostServices.envelopeFuncs;
        if (env && envelopes && envelopes->evaluate) return envelopes->evaluate(env, time);
    }
    const double* value = f->getFlt ? f->getFlt(surface, channel) : nullptr;
    return value ? *value : fallback;
}

bool textured(LWSurfaceID surface, const char* channel) {
    const LWSurfaceFuncs* f = hostServices.surfaceFuncs;
    return f->getTex && f->getTex(surface, channel) != nullptr;
}

} // namespace

SurfaceTransmission readSurfaceTransmission(LWSurfaceID surface, LWTime time) {
    SurfaceTransmission s;
    if (!surface || !hostServices.surfaceFuncs) return s;
    s.transparencyTextured = textured(surface, SURF_TRANSPARENCY);
    s.transparency = channelAt(surface, SURF_TRANSPARENCY, time, 0.0);
    s.refractionBlurring = channelAt(surface, SURF_REFRACTION_BLURRING, time, 0.0);
    const LWSurfaceFuncs* f = hostServices.surfaceFuncs;
    s.refractionOptions = f->getInt ? f->getInt(surface, SURF_REFRACTION_OPTIONS) : 0;
    s.iorTextured = textured(surface, SURF_IOR);
    s.ior = channelAt(surface, SURF_IOR, time, 1.0);
    return s;
}

GeometryGroup hostSurfaceGroup(LWSurfaceID surface) {
    const LWTime time = hostServices.timeInfo ? hostServices.timeInfo->time : 0.0;
    const bool raytracedRefraction =
        hostServices.sceneInfo && (hostServices.sceneInfo->renderOpts & LWROPT_REFRACTTRACE) != 0;
    return classifySurface(readSurfaceTransmission(surface, time), raytracedRefraction);
}

GroupQueries buildGroupQueries(const ObjectGeometry& geometry,
                               const std::function<GeometryGroup(LWSurfaceID)>& groupOf,
                               const ObjectHostInfo& host) {
    // First pass: each polygon's group and the counts; second: the encoded polygons in order.
    std::map<LWSurfaceID, GeometryGroup> bySurface;
    std::vector<GeometryGroup> groups(static_cast<std::size_t>(geometry.polygonCount));
    std::size_t counts[geometryGroupCount] = {0, 0, 0};
    for (std::int32_t i = 0; i < geometry.polygonCount; ++i) {
        const LWSurfaceID surface = geometry.polygons[static_cast<std::size_t>(i)].surface;
        auto found = bySurface.find(surface);
        if (found == bySurface.end()) found = bySurface.emplace(surface, groupOf(surface)).first;
        groups[static_cast<std::size_t>(i)] = found->second;
        ++counts[static_cast<int>(found->second)];
    }
    std::vector<ObjectCompactPolygon> lists[geometryGroupCount];
    for (int g = 0; g < geometryGroupCount; ++g)
        lists[g].reserve(counts[g]);
    for (std::int32_t i = 0; i < geometry.polygonCount; ++i)
        lists[static_cast<int>(groups[static_cast<std::size_t>(i)])].push_back(
            ObjectCompactPolygon::encode(&geometry.polygons[static_cast<std::size_t>(i)]));

    GroupQueries queries;
    for (int g = 0; g < geometryGroupCount; ++g) {
        if (lists[g].empty()) continue;
        auto tree = std::make_unique<PolygonTree>(std::move(lists[g]), host);
        queries[static_cast<std::size_t>(g)] =
            std::make_unique<ObjectQuery>(std::move(tree), &geometry, geometry.item, host);
    }
    return queries;
}

} // namespace varnix
